// Collects the exit of every child the launcher starts, so none lingers as a zombie.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// Set once by whoever collects a child's exit; waited on by whoever wants to know.
class ExitSignal {
 public:
  void MarkExited();
  // True once marked; waits at most `timeout_ms` for that.
  bool WaitFor(int timeout_ms);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool exited_ = false;
};

// Waits for `pid` on a detached thread of its own and then marks `exit` (when given).
// Only that process is waited for, so children that other code (a GUI toolkit's process
// class) starts and waits for keep their exit status. Should no thread be available,
// the child is collected, and `exit` marked, by a later call instead.
void ReapInBackground(pid_t pid, std::shared_ptr<ExitSignal> exit = nullptr);

}  // namespace platform
