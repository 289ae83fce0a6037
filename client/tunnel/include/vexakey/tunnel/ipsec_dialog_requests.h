// What the IPsec policy routine asks of the main dialog. Workers post these requests;
// the dialog, calling the routine on its own thread, answers them at once.
#pragma once

namespace vexakey::tunnel {

class IpsecDialogRequests {
 public:
  virtual ~IpsecDialogRequests() = default;
  // REQ_CLOSE_RUN_VALUE: 1 sets the clean-up Run value, 2 empties it.
  virtual void CloseRunValue(int mode) = 0;
  // REQ_STOP_TIMERS: the echo timers stop.
  virtual void StopTimers() = 0;
  // The end of every call: the dialog's post-pending flag is cleared.
  virtual void EndOfCall() = 0;
};

}  // namespace vexakey::tunnel
