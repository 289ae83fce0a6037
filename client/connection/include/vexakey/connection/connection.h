// The connection as the dialog drives it: the connect and disconnect runs on worker
// threads, the connect's result and the echo monitor on the dialog's thread.
#pragma once

#include <functional>

#include "vexakey/connection/connection_host.h"
#include "vexakey/connection/connection_window.h"
#include "vexakey/connection/disconnect_worker.h"
#include "vexakey/connection/echo_monitor.h"
#include "vexakey/router/getweb_stop.h"

namespace vexakey::connection {

class Connection {
 public:
  // The host's references must outlive the connection.
  explicit Connection(ConnectionHost host) : host_(std::move(host)), echo_(host_) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The action button: the retry state reset, then a run on a worker thread.
  void Connect(ConnectionWindow& window);
  // The action button while a connect runs: the run (and any run the result handler
  // would start for another address) stops at its next step; the getweb it waits for
  // is ended at once.
  void CancelConnect() { connect_cancel_.Stop(); }
  void Disconnect(ConnectionWindow& window);
  // A disconnect within `limits`; `finished` runs on the dialog's thread once the worker
  // is done, however it ended.
  void Disconnect(ConnectionWindow& window, const DisconnectLimits& limits, std::function<void()> finished);
  // WM_VPN_RESULT, on the dialog's thread.
  void VpnResult(ConnectionWindow& window, int connected);
  // Timers 1222 and 1223, on the dialog's thread.
  void EchoTimer(ConnectionWindow& window, int timer_id) { echo_.OnEchoTimer(timer_id, window); }
  // The dialog stopped the echo timers: an echo in flight starts no poll timer.
  void EchoTimersStopped() { echo_.Forget(); }

 private:
  void StartConnectRun(ConnectionWindow& window);

  ConnectionHost host_;
  EchoMonitor echo_;
  router::GetwebStop connect_cancel_;  // reset by each connect the user starts
};

}  // namespace vexakey::connection
