#include "vexakey/host/wins_server.h"

#include <algorithm>
#include <optional>

#include "listing_file.h"
#include "vexakey/host/local_addresses.h"
#include "vexakey/platform/clock.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/router/router_values.h"

namespace vexakey::host {
namespace {

constexpr std::string_view kProgressLine = "Set Wins server.";
constexpr int kCaptureTimeoutMs = 10000;

bool IsUsableName(std::string_view name) {
  if (name.empty() || name.ends_with('\\')) return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Runs the listing command and reads its file; nothing when the file cannot be opened.
std::optional<std::string> ListInterfaces(const WinsHost& host) {
  platform::StartAndGiveTime(host.launcher, kWinsListCommand, host.directory, kWinsListingPauseMs);
  return ReadListingFile(host.directory, kWinsListingFile);
}

}  // namespace

std::vector<std::string> WinsInterfaceNames(std::string_view listing) {
  std::vector<std::string> names;
  std::size_t position = 0;
  while (true) {
    const std::size_t open = listing.find('"', position);
    if (open == std::string_view::npos) break;
    const std::size_t close = listing.find('"', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = listing.substr(open + 1, std::min(close - open - 1, kInterfaceNameMax));
    if (IsUsableName(name)) names.emplace_back(name);
    position = close + 1;
  }
  return names;
}

std::string SetWinsCommand(std::string_view interface_name, std::string_view wins_server) {
  return "cmd /c netsh interface ip set wins \"" + std::string(interface_name) + "\" static " +
         std::string(wins_server);
}

void SetWinsServer(std::string_view wins_server, std::string_view os_class, const WinsHost& host) {
  if (wins_server.empty() || wins_server == "0.0.0.0") return;
  if (!IsWindowsClass(os_class) || !router::IsDottedIpv4(wins_server)) return;
  if (host.progress) host.progress(kProgressLine);
  std::optional<std::string> listing = ListInterfaces(host);
  if (!listing || listing->empty()) listing = ListInterfaces(host);
  if (!listing) return;
  const platform::CaptureLimits limits{kWinsCaptureSize, kCaptureTimeoutMs};
  for (const std::string& name : WinsInterfaceNames(*listing)) {
    host.launcher.Capture(SetWinsCommand(name, wins_server), limits, host.directory);
  }
  DeleteListingFile(host.directory, kWinsListingFile);
}

}  // namespace vexakey::host
