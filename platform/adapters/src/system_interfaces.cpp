#include "system_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <memory>

#include "vexakey/platform/adapters/interface_list.h"

namespace vexakey::platform {
namespace {

struct InterfaceListFree {
  void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

}  // namespace

std::optional<std::vector<KernelInterface>> ReadSystemInterfaces() {
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return std::nullopt;
  // Frees the list on return, after CollectInterfaces has walked it.
  const std::unique_ptr<ifaddrs, InterfaceListFree> list(raw);
  return CollectInterfaces(list.get(), [](const char* name) { return ::if_nametoindex(name); });
}

}  // namespace vexakey::platform