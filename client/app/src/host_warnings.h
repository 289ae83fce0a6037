// The start-up host checks of Windows Vista and 7 and the warnings they lead to.
#pragma once

#include <string>
#include <vector>

#include "vexakey/platform/launcher.h"
#include "vexakey/platform/os_version.h"

namespace vexakey::app {

struct HostCheckOutcome {
  bool uac_disabled = true;
  bool firewall_on = true;
  std::vector<std::string> warnings;  // message box texts, in the order shown

  bool AnyFailed() const { return !uac_disabled || !firewall_on; }
};

// Smart-card service (started when it does not run), UAC and firewall, in that order,
// with the commands run through `launcher` and EnableLUA read from the machine's
// registry; the warnings in `language` for NT 6.`version.minor`.
HostCheckOutcome RunHostChecks(platform::Launcher& launcher, const platform::OsVersion& version, int language);

}  // namespace vexakey::app