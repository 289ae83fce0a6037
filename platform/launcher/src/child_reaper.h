// Collects the exit of every child the launcher starts, so none lingers as a zombie.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace vexakey::platform {

// Set once by whoever collects a child's exit; waited on by whoever wants to know. It
// also knows the child's process id until the child is collected, so a signal sent
// through it never reaches another process that got the id afterwards.
class ExitSignal {
 public:
  // The child this signal stands for, once it runs.
  void Watch(pid_t pid);
  // Collects the watched child, which has ended, and marks its exit (as
  // StartedProgram::ExitCode tells it) in one step under the lock Send takes.
  void CollectAndMark();
  // True once marked; waits at most `timeout_ms` for that.
  bool WaitFor(int timeout_ms);
  // The code marked; nothing before.
  std::optional<int> ExitCode();
  // Sends `signal` to the child while it has not been collected; false when it has been,
  // or no child is watched.
  bool Send(int signal);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<int> exit_code_;
  pid_t pid_ = 0;
};

// A status of waitpid() as StartedProgram::ExitCode tells it.
int ExitCodeOf(int wait_status);

// Waits for `pid` on a detached thread of its own and then marks `exit` (when given).
// Only that process is waited for, so children that other code (a GUI toolkit's process
// class) starts and waits for keep their exit status. Should no thread be available,
// the child is collected, and `exit` marked, by a later call instead.
void ReapInBackground(pid_t pid, std::shared_ptr<ExitSignal> exit = nullptr);

}  // namespace vexakey::platform