#include "vexakey/startup/startup_settings.h"

#include "vexakey/startup/run_values.h"
#include "vexakey/texts/messages.h"

namespace vexakey::startup {
namespace {

std::string_view Text(const StartupSettingsHost& host, const texts::Triple& message) {
  return texts::Pick(message, host.Language());
}

// The auto-connect value emptied (which deletes the kept PIN) and 1094 unticked.
void TurnAutoConnectOff(StartupSettingsHost& host) {
  WriteRunValue(kAutoStartValue, "");
  host.SetAutoConnectTicked(false);
}

}  // namespace

void OnAutoRun(StartupSettingsHost& host, const StartupEdition& edition) {
  const bool turn_on = !host.AutoRun();
  if (turn_on && !edition.administrator && !host.AskYesNo(Text(host, texts::kConfirmAutoRunOverAutoConnect))) return;
  WriteRunValue(edition.start_value, turn_on ? host.ProgramPath() : std::string());
  host.SetAutoRun(turn_on);
  if (!edition.administrator) TurnAutoConnectOff(host);
}

void OnChkAutoConnect(StartupSettingsHost& host, const StartupEdition& edition) {
  if (edition.administrator) return;  // the administrator edition never connects by itself
  if (host.AutoConnectTicked()) {
    if (!host.AskYesNo(Text(host, texts::kConfirmAutoConnectOverAutoRun))) {
      host.SetAutoConnectTicked(false);
      return;
    }
    WriteRunValue(edition.start_value, "");
    host.SetAutoRun(false);
  }
  // The auto-connect value itself follows at the next login or exit.
  host.ShowNotice(Text(host, texts::kNextLoginNotice));
}

void OnDisableAutoConnect(StartupSettingsHost& host) {
  if (!host.AutoConnectTicked()) return;
  TurnAutoConnectOff(host);
  host.ShowNotice(Text(host, texts::kNextLoginNotice));
}

}  // namespace vexakey::startup