// The dialog's side of the IPsec policy requests, in the two forms a caller needs.
#pragma once

#include "vexakey/tunnel/ipsec_dialog_requests.h"
#include "vexakey/worker/request_dispatch.h"

namespace vexakey::tunnel {

// For a worker: posts REQ_CLOSE_RUN_VALUE and REQ_STOP_TIMERS to the dialog without
// waiting. The end of a call releases a waiting worker, except on the dialog's own
// thread: there a worker may be waiting on a handler that is still running, and
// releasing it early would let it rewrite the shared texts the dialog is still reading.
class PostedIpsecRequests final : public IpsecDialogRequests {
 public:
  void CloseRunValue(int mode) override;
  void StopTimers() override;
  void EndOfCall() override;
};

// For the dialog calling on its own thread: does what the requests ask at once. A
// posted request would be handled only after the call, which may be too late: the exit
// procedure ends the program right after removing the policy, and the clean-up Run
// value would be left set. The post-pending flag is left to the handlers, as above.
class DialogThreadIpsecRequests final : public IpsecDialogRequests {
 public:
  explicit DialogThreadIpsecRequests(worker::WorkerRequestHandler& dialog) : dialog_(dialog) {}
  void CloseRunValue(int mode) override;
  void StopTimers() override;
  void EndOfCall() override {}

 private:
  worker::WorkerRequestHandler& dialog_;
};

}  // namespace vexakey::tunnel
