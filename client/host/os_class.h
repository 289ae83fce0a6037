// The OS class that chooses the IPsec method and the start-up host checks.
#pragma once

#include <optional>
#include <string_view>

#include "platform/os_version.h"

namespace vexakey::host {

// "2000" (NT 5.0), "xp" (NT 5.1 and later 5.x), "vista" (NT 6.x: Vista and 7 alike) or
// "other" (a failed query, Windows 9x, NT 4, anything else, Linux).
std::string_view OsClassOf(const std::optional<platform::OsVersion>& version);

// NT major version 6: start-up checks the smart-card service, UAC and the firewall.
bool NeedsHostChecks(const std::optional<platform::OsVersion>& version);

// The running system's version, or nothing when the query fails.
std::optional<platform::OsVersion> CurrentOsVersion();

}  // namespace vexakey::host
