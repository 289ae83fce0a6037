/*
 * Connects the tray, its menu and the start-with-login settings to the main dialog. The object
 * holds nothing but a reference to the dialog, so answers are read from the dialog's controls and
 * members or the program's globals at the moment of the call. A menu is described by
 * TrayMenuState, and the command picked from it comes back through RunMenuCommand. The
 * auto-connect and auto-run commands go on to the startup functions, which take this object as
 * their host.
 */
#include "dialog_tray_host.h"

#include <QAbstractButton>

#include "about_box.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/state/program_state.h"

namespace vexakey::app {

QWidget* DialogTrayHost::TrayOwner() { return &dialog_; }

MenuState DialogTrayHost::TrayMenuState() {
  MenuState state;
  // The pointers from Control are used unchecked, so controls 1025 and 1026 must exist on every
  // page, shown or hidden.
  state.language = state::g_nLanguage;
  state.action_caption = dialog_.ControlText(1025);
  state.action_enabled = dialog_.Control(1025)->isEnabled();
  state.back_enabled = dialog_.Control(1026)->isEnabled();
  state.page = state::g_nPage;
  state.auto_connect = dialog_.IsChecked(1094);
  state.auto_run = dialog_.AutoRun();
  state.keeps_log = !dialog_.edition_.administrator;
  return state;
}

void DialogTrayHost::RunMenuCommand(int command_id) {
  const std::optional<MenuCommand> command = CommandOf(command_id);
  // An id that is no menu command is dropped without a word.
  if (!command) return;
  switch (*command) {
    case MenuCommand::kAbout:
      ShowAboutBox(&dialog_, state::g_nLanguage);
      return;
    case MenuCommand::kShowLog:
      dialog_.ShowLog();
      return;
    case MenuCommand::kDisableAutoConnect:
      // Checked here too, so the administrator edition ignores the command even if it arrives.
      if (!Edition().administrator) startup::OnDisableAutoConnect(*this);
      return;
    case MenuCommand::kAutoRun:
      startup::OnAutoRun(*this, Edition());
      return;
    case MenuCommand::kOpen:
      state::g_szCmdLine.Clear();  // automatic mode ends
      dialog_.showNormal();
      dialog_.activateWindow();
      return;
    case MenuCommand::kReturn:
      dialog_.OnBtnBack();
      return;
    case MenuCommand::kConnect:
      dialog_.OnBtnAction();
      return;
    case MenuCommand::kExit:
      dialog_.ExitClient();
      return;
  }
}

}  // namespace vexakey::app
namespace vexakey::app {

void DialogTrayHost::OnChkAutoConnect() { startup::OnChkAutoConnect(*this, Edition()); }

startup::StartupEdition DialogTrayHost::Edition() const {
  return {dialog_.edition_.run_value_name, dialog_.edition_.administrator};
}

bool DialogTrayHost::AskYesNo(std::string_view text) { return dialog_.AskYesNo(text); }

void DialogTrayHost::ShowNotice(std::string_view text) { dialog_.services_.boxes->ShowNotice(&dialog_, text); }

int DialogTrayHost::Language() const { return state::g_nLanguage; }

bool DialogTrayHost::AutoConnectTicked() const { return dialog_.IsChecked(1094); }

void DialogTrayHost::SetAutoConnectTicked(bool ticked) {
  // The cast is unchecked: 1094 must stay a button type. setChecked emits toggled but not clicked,
  // so a slot tied to clicked does not run again from here.
  static_cast<QAbstractButton*>(dialog_.Control(1094))->setChecked(ticked);
}

bool DialogTrayHost::AutoRun() const { return dialog_.m_bAutoRun; }

void DialogTrayHost::SetAutoRun(bool on) { dialog_.m_bAutoRun = on; }

std::string DialogTrayHost::ProgramPath() const { return dialog_.services_.program_path; }

}  // namespace vexakey::app
