/*
 * Waits for a child on a detached thread and then marks its exit signal, which wakes whoever waits
 * on it. When no thread can be made, the child goes into a shared list that later ReapInBackground
 * calls poll first.
 */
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

void MarkIfWatched(const std::shared_ptr<ExitSignal>& exit) {
  if (exit) exit->MarkExited();
}

void WaitFor(pid_t pid, const std::shared_ptr<ExitSignal>& exit) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  MarkIfWatched(exit);
}

// Collects the unwatched children that have ended; waitpid() answers 0 for one that
// still runs.
void CollectUnwatched() {
  const std::lock_guard lock(g_mutex);
  std::erase_if(g_unwatched, [](const UnwatchedChild& child) {
    int status = 0;
    // Any answer but 0 drops the entry, an error included, so a child that cannot be waited for
    // leaves no watcher hanging.
    if (::waitpid(child.pid, &status, WNOHANG) == 0) return false;
    MarkIfWatched(child.exit);
    return true;
  });
}

}  // namespace

void ExitSignal::MarkExited() {
  {
    const std::lock_guard lock(mutex_);
    exited_ = true;
  }
  changed_.notify_all();
}

bool ExitSignal::WaitFor(int timeout_ms) {
  std::unique_lock lock(mutex_);
  // The flag is checked before sleeping, so an exit marked earlier is seen at once, even with a
  // timeout of 0.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                           [this] { return exited_; });
}

void ReapInBackground(pid_t pid, std::shared_ptr<ExitSignal> exit) {
  CollectUnwatched();
  try {
    // Passes a copy of the pointer, since the catch below still needs it.
    std::thread(WaitFor, pid, exit).detach();
  } catch (const std::system_error&) {
    const std::lock_guard lock(g_mutex);
    g_unwatched.push_back(UnwatchedChild{pid, std::move(exit)});
  }
}

}  // namespace platform
