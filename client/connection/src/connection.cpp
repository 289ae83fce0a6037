#include "vexakey/connection/connection.h"

#include "connect_worker.h"
#include "connection_state.h"
#include "vpn_result.h"
#include "vexakey/connection/disconnect_worker.h"
#include "vexakey/connection/worker_dialog.h"

namespace vexakey::connection {

void Connection::Connect(ConnectionWindow& window) {
  ResetRetryState();
  connect_cancel_.Reset();
  StartConnectRun(window);
}

void Connection::Disconnect(ConnectionWindow& window) {
  ResetRetryState();
  // No echo beside the stop dialogue: both would use getweb's one log. A stop that fails
  // leaves the connection up, and the worker has the echo start again.
  window.StopEchoTimers();
  window.StartWorker([this] {
    PostedWorkerDialog dialog;
    DisconnectWorker(host_, dialog);
  });
}

void Connection::Disconnect(ConnectionWindow& window, const DisconnectLimits& limits,
                            std::function<void()> finished) {
  ResetRetryState();
  window.StopEchoTimers();
  window.StartWorker([this, &window, limits, finished = std::move(finished)] {
    PostedWorkerDialog dialog;
    DisconnectWorker(host_, dialog, limits);
    window.RunOnDialogThread(finished);
  });
}

void Connection::VpnResult(ConnectionWindow& window, int connected) {
  OnVpnResult(connected, window, host_.directory, [this, &window] { StartConnectRun(window); },
              connect_cancel_.Stopped());
}

void Connection::StartConnectRun(ConnectionWindow& window) {
  window.StartWorker([this] {
    PostedWorkerDialog dialog;
    ConnectWorker(host_, dialog, connect_cancel_);
  });
}

}  // namespace vexakey::connection
