// RunKeyJob: the dialog's key jobs on a worker thread, the window responsive meanwhile.
#include <QApplication>
#include <QWidget>

#include "client/app/vpn_client_dlg.h"
#include "key_job_thread.h"

namespace client {

FeatureResult CVPNClientDlg::RunKeyJob(const std::function<FeatureResult(vexakey::KeyJobWindow&)>& job,
                                       JobButtons buttons) {
  // No second job may start from the window while this one waits for the key.
  const bool hold = buttons == JobButtons::kHold;
  const bool action_enabled = Control(1025)->isEnabled(), back_enabled = Control(1026)->isEnabled();
  if (hold) EnableActionButtons(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const FeatureResult result = RunOffDialogThread(this, *this, job);
  QApplication::restoreOverrideCursor();
  if (hold) {
    SetEnabled(1025, action_enabled);
    SetEnabled(1026, back_enabled);
  }
  return result;
}

}  // namespace client
