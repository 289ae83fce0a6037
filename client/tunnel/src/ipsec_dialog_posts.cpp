#include "vexakey/tunnel/ipsec_dialog_posts.h"

#include <QObject>
#include <QThread>

#include "vexakey/worker/worker_protocol.h"

namespace vexakey::tunnel {

void PostedIpsecRequests::CloseRunValue(int mode) {
  worker::PostWithoutWaiting(worker::WM_WORKER_REQUEST, worker::REQ_CLOSE_RUN_VALUE, mode);
}

void PostedIpsecRequests::StopTimers() {
  worker::PostWithoutWaiting(worker::WM_WORKER_REQUEST, worker::REQ_STOP_TIMERS, 0);
}

void PostedIpsecRequests::EndOfCall() {
  const QObject* dialog = worker::g_hDialogWnd.load();
  if (dialog && dialog->thread() == QThread::currentThread()) return;
  worker::ReleaseWaitingWorker();
}

void DialogThreadIpsecRequests::CloseRunValue(int mode) { dialog_.SetCloseRunValue(mode); }

void DialogThreadIpsecRequests::StopTimers() { dialog_.StopTimers(); }

}  // namespace vexakey::tunnel
