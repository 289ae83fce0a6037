// Start with login and auto connect, as the tray menu and check box 1094 change them.
// The two exclude each other: turning one on turns the other off. Start with login is
// the edition's Run value naming the program; auto connect is the Run value
// "VexaKey_AUTOSTART", written at the next login or exit while 1094 is ticked.
#pragma once

#include <string>
#include <string_view>

namespace vexakey::startup {

// What the handlers need of the dialog.
class StartupSettingsHost {
 public:
  virtual ~StartupSettingsHost() = default;
  // Yes/No and OK boxes; the texts come in the dialog's current language.
  virtual bool AskYesNo(std::string_view text) = 0;
  virtual void ShowNotice(std::string_view text) = 0;
  virtual int Language() const = 0;
  // Check box 1094, "Use Auto Connect on next time".
  virtual bool AutoConnectTicked() const = 0;
  virtual void SetAutoConnectTicked(bool ticked) = 0;
  // m_bAutoRun: the start-with-login value names this program.
  virtual bool AutoRun() const = 0;
  virtual void SetAutoRun(bool on) = 0;
  // The running program's full path, as start with login records it.
  virtual std::string ProgramPath() const = 0;
};

// The edition's side: its start-with-login value, and whether it asks and touches auto
// connect (the user edition) or toggles at once (the administrator edition).
struct StartupEdition {
  std::string_view start_value;
  bool administrator = false;
};

// "Start with login": off when on; on (after a Yes) when off. The user
// edition then turns auto connect off in either direction.
void OnAutoRun(StartupSettingsHost& host, const StartupEdition& edition);

// Check box 1094 clicked (it has already toggled itself).
void OnChkAutoConnect(StartupSettingsHost& host, const StartupEdition& edition);

// "Disable Auto Connect": while 1094 is ticked, auto connect off at once.
void OnDisableAutoConnect(StartupSettingsHost& host);

}  // namespace vexakey::startup