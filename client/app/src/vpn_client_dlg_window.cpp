// The window as the desktop sees it: where the keyboard goes and its activation.
#include <QShowEvent>

#include "client/app/dialog_controls.h"
#include "client/app/vpn_client_dlg.h"
#include "client/state/program_state.h"

namespace client {

void CVPNClientDlg::FocusPageField() {
  const int id = PageFocus(g_nPage);
  QWidget* field = Control(id);
  refocus_ = 0;
  if (field == nullptr) return;
  if (field->isEnabled()) {
    field->setFocus();
  } else {
    refocus_ = id;  // the PIN field while no key is there: it takes the focus once enabled
  }
}

void CVPNClientDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window manager may map a new window without the keyboard or behind another one:
  // the user types the PIN as soon as the window is there.
  if (event->spontaneous() || isMinimized() || testAttribute(Qt::WA_ShowWithoutActivating)) return;
  raise();
  activateWindow();
}

}  // namespace client
