#include "child_reaper.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct UnwatchedChild {
  pid_t pid;
  std::shared_ptr<ExitSignal> exit;
};

std::mutex g_mutex;
std::vector<UnwatchedChild> g_unwatched;  // children no thread could be made for

constexpr int kUnknownExit = -1;
constexpr int kSignalBase = 128;

void MarkIfWatched(const std::shared_ptr<ExitSignal>& exit, int exit_code) {
  if (exit) exit->MarkExited(exit_code);
}

void WaitFor(pid_t pid, const std::shared_ptr<ExitSignal>& exit) {
  int status = 0;
  pid_t waited = -1;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  MarkIfWatched(exit, waited == pid ? ExitCodeOf(status) : kUnknownExit);
}

// Collects the unwatched children that have ended; waitpid() answers 0 for one that
// still runs.
void CollectUnwatched() {
  const std::lock_guard lock(g_mutex);
  std::erase_if(g_unwatched, [](const UnwatchedChild& child) {
    int status = 0;
    const pid_t waited = ::waitpid(child.pid, &status, WNOHANG);
    if (waited == 0) return false;
    MarkIfWatched(child.exit, waited == child.pid ? ExitCodeOf(status) : kUnknownExit);
    return true;
  });
}

}  // namespace

int ExitCodeOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return kSignalBase + WTERMSIG(wait_status);
  return kUnknownExit;
}

void ExitSignal::MarkExited(int exit_code) {
  {
    const std::lock_guard lock(mutex_);
    exit_code_ = exit_code;
  }
  changed_.notify_all();
}

bool ExitSignal::WaitFor(int timeout_ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                           [this] { return exit_code_.has_value(); });
}

std::optional<int> ExitSignal::ExitCode() {
  const std::lock_guard lock(mutex_);
  return exit_code_;
}

void ReapInBackground(pid_t pid, std::shared_ptr<ExitSignal> exit) {
  CollectUnwatched();
  try {
    std::thread(WaitFor, pid, exit).detach();
  } catch (const std::system_error&) {
    const std::lock_guard lock(g_mutex);
    g_unwatched.push_back(UnwatchedChild{pid, std::move(exit)});
  }
}

}  // namespace platform
