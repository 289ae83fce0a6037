// What the connect-result handler and the echo monitor do in the main dialog. They run
// on the dialog's thread, so every operation acts at once.
#pragma once

#include <functional>
#include <string_view>

namespace vexakey::connection {

class ConnectionWindow {
 public:
  virtual ~ConnectionWindow() = default;
  virtual void AppendLine(std::string_view text, int colour) = 0;  // the message list
  virtual void ShowMessage(std::string_view text) = 0;             // a message box; returns when closed
  virtual void EnableActionButtons() = 0;                          // 1025 and 1026, and the tray menu
  virtual void SetCaptions(int which) = 0;                         // 3 Disconnect, 4 Connect
  virtual void SetTrayState(int operation) = 0;
  virtual void Repaint() = 0;
  // The tunnel policy removed on this thread (which also stops the echo timers).
  virtual void RemovePolicy() = 0;
  // Runs `body` on a worker thread of its own that posts to this dialog.
  virtual void StartWorker(std::function<void()> body) = 0;
  // Timer 1223, every 2000 ms (scaled), and the stop of one or both echo timers.
  virtual void StartPollTimer() = 0;
  virtual void StopPollTimer() = 0;
  virtual void StopEchoTimers() = 0;
  // Runs `work` on this thread: from another thread as soon as the dialog gets to it,
  // from this one after `delay_ms` (scaled).
  virtual void RunOnDialogThread(std::function<void()> work) = 0;
  virtual void RunLater(int delay_ms, std::function<void()> work) = 0;
};

}  // namespace vexakey::connection
