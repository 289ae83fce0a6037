// The window as the desktop sees it: where the keyboard goes, its activation, the way
// back from the task bar where there is no tray, and the log shown on the desktop.
#include <QShowEvent>

#include "dialog_controls.h"
#include "log_view.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/messages/message_log.h"
#include "vexakey/state/program_state.h"

namespace vexakey::app {

void CVPNClientDlg::FocusPageField() {
  const int id = PageFocus(state::g_nPage);
  QWidget* field = Control(id);
  refocus_ = 0;
  if (field == nullptr) return;
  if (field->isEnabled()) {
    field->setFocus();
  } else {
    refocus_ = id;  // the PIN field while no key is there: it takes the focus once enabled
  }
}

bool CVPNClientDlg::BelongsInTray() const {
  return state::g_szCmdLine.Automatic() && services_.features.tray->TrayExists();
}

void CVPNClientDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window manager may map a new window without the keyboard or behind another one:
  // the user types the PIN as soon as the window is there.
  if (event->spontaneous() || isMinimized() || testAttribute(Qt::WA_ShowWithoutActivating)) return;
  raise();
  activateWindow();
}

void CVPNClientDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Without a tray, the user takes the minimised window of an automatic start back from
  // the task bar, which activates it: that ends automatic mode as the tray's Open does,
  // so what is typed from then on counts. A window still minimised is not taken back: some
  // systems activate it as they map it, while the automatic login runs (its key job lets
  // the dialog's thread handle events); it is taken back when it is restored while active.
  const bool activated_or_restored =
      event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange;
  if (activated_or_restored && isActiveWindow() && !isMinimized() && !BelongsInTray()) state::g_szCmdLine.Clear();
}

void CVPNClientDlg::ShowLog() {
  if (edition_.administrator) return;
  if (!log_shower_) {
    platform::Launcher& launcher = services_.launcher ? *services_.launcher : platform::SystemLauncher();
    log_shower_ = std::make_unique<LogShower>(launcher, *this);
  }
  // The message log knows where its file is, as an absolute path: the viewer runs in a
  // folder of its own. Without a state folder there is no log, and the own view shows
  // that empty rather than a viewer opening the working directory.
  log_shower_->Show(messages::LogFilePath(), state::g_nLanguage);
}

}  // namespace vexakey::app