// The OS class that chooses the IPsec method and the start-up host checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vexakey/platform/os_version.h"

namespace vexakey::tunnel {

// "2000" (NT 5.0), "xp" (NT 5.1 and later 5.x), "vista" (NT 6.x: Vista and 7 alike),
// "linux" (Linux with strongSwan ready: swanctl installed and charon's socket there) or
// "other" (a failed query, Windows 9x, NT 4, anything else, Linux without strongSwan).
std::string_view OsClassOf(const std::optional<platform::OsVersion>& version, bool strongswan_ready);
// The same with strongSwan looked for on this system (strongswan_setup.h).
std::string_view OsClassOf(const std::optional<platform::OsVersion>& version);

// The class found at start-up and again at each connect: "2000", "xp", "vista", "linux" or "other".
extern std::string g_szOsClass;

// Linux, but no IPsec tool: the tunnel cannot be set up.
bool LacksIpsecTool(const std::optional<platform::OsVersion>& version, std::string_view os_class);

// The message-list line for a router on this PC (a loopback LAN address), which is
// reached without a tunnel when strongSwan is not there.
inline constexpr std::string_view kNoTunnelForThisPcLine =
    "The router's LAN address is on this PC, so it is reached without a VPN tunnel "
    "(strongSwan's swanctl with a running charon was not found).";

// NT major version 6: start-up checks the smart-card service, UAC and the firewall.
bool NeedsHostChecks(const std::optional<platform::OsVersion>& version);

// The running system's version, or nothing when the query fails.
std::optional<platform::OsVersion> CurrentOsVersion();

}  // namespace vexakey::tunnel
