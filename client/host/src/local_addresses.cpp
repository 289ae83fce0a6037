#include "vexakey/host/local_addresses.h"

#include "vexakey/host/route_listing.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/platform/clock.h"
#include "vexakey/platform/launcher.h"

namespace vexakey::host {

bool IsWindowsClass(std::string_view os_class) {
  return os_class == "2000" || os_class == "xp" || os_class == "vista";
}

void ReadLocalAddresses(LocalAddressTable& table, std::string_view os_class, RouteSources sources) {
  if (IsWindowsClass(os_class)) {
    platform::StartAndGiveTime(sources.launcher, kRoutePrintCommand, sources.directory, kRouteListingPauseMs);
    ParseRoutePrint(table, sources.directory, os_class);
    return;
  }
  table.Clear();
  const auto addresses = sources.adapters.DefaultRouteAddresses();
  if (!addresses) return;
  for (const std::string& address : *addresses) {
    if (!table.Append(address)) break;
  }
}

}  // namespace vexakey::host
