#include "vexakey/tunnel/ipsec_dialog_posts.h"

#include <QObject>
#include <QThread>

#include "vexakey/worker/worker_protocol.h"

namespace vexakey::tunnel {

void PostedIpsecRequests::CloseRunValue(int mode) { PostWithoutWaiting(WM_WORKER_REQUEST, REQ_CLOSE_RUN_VALUE, mode); }

void PostedIpsecRequests::StopTimers() { PostWithoutWaiting(WM_WORKER_REQUEST, REQ_STOP_TIMERS, 0); }

void PostedIpsecRequests::EndOfCall() {
  const QObject* dialog = g_hDialogWnd.load();
  if (dialog && dialog->thread() == QThread::currentThread()) return;
  ReleaseWaitingWorker();
}

void DialogThreadIpsecRequests::CloseRunValue(int mode) { dialog_.SetCloseRunValue(mode); }

void DialogThreadIpsecRequests::StopTimers() { dialog_.StopTimers(); }

}  // namespace vexakey::tunnel
