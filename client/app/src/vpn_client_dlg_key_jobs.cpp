// RunKeyJob: the dialog's key jobs on a worker thread, the window responsive meanwhile.
#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include "key_job_thread.h"
#include "vexakey/app/vpn_client_dlg.h"

namespace vexakey::app {

FeatureResult CVPNClientDlg::RunKeyJob(const std::function<FeatureResult(key::KeyJobWindow&)>& job,
                                       JobButtons buttons) {
  // No second job may start from the window while this one waits for the key.
  const bool hold = buttons == JobButtons::kHold;
  const bool action_enabled = Control(1025)->isEnabled(), back_enabled = Control(1026)->isEnabled();
  if (hold) EnableActionButtons(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  key_job_running_ = true;
  const FeatureResult result = RunOffDialogThread(this, *this, job);
  key_job_running_ = false;
  QApplication::restoreOverrideCursor();
  if (hold) {
    SetEnabled(1025, action_enabled);
    SetEnabled(1026, back_enabled);
  }
  // A key that came or went during the job is seen once the step that ran the job is over,
  // as when the job ran on this thread: a key pulled during the login ends the connection
  // page the login led to.
  if (readers_changed_in_job_) {
    readers_changed_in_job_ = false;
    QMetaObject::invokeMethod(this, [this] { OnReadersChanged(); }, Qt::QueuedConnection);
  }
  return result;
}

}  // namespace vexakey::app