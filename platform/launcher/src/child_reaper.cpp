#include "child_reaper.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vexakey::platform {

namespace {

struct UnwatchedChild {
  pid_t pid;
  std::shared_ptr<ExitSignal> exit;
};

std::mutex g_mutex;
std::vector<UnwatchedChild> g_unwatched;  // children no thread could be made for

constexpr int kUnknownExit = -1;
constexpr int kSignalBase = 128;

// A watched child is left a zombie until its signal collects it, so its process id stays
// its own for as long as the signal may send to it.
void WaitFor(pid_t pid, const std::shared_ptr<ExitSignal>& exit) {
  if (exit) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    exit->CollectAndMark();
    return;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Collects the unwatched children that have ended; waitid() leaves si_pid 0 for one that
// still runs.
void CollectUnwatched() {
  const std::lock_guard lock(g_mutex);
  std::erase_if(g_unwatched, [](const UnwatchedChild& child) {
    siginfo_t info{};
    const int waited = ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (waited == 0 && info.si_pid == 0) return false;  // still runs
    if (child.exit) {
      child.exit->CollectAndMark();
    } else {
      int status = 0;
      ::waitpid(child.pid, &status, WNOHANG);
    }
    return true;
  });
}

}  // namespace

int ExitCodeOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return kSignalBase + WTERMSIG(wait_status);
  return kUnknownExit;
}

void ExitSignal::Watch(pid_t pid) {
  const std::lock_guard lock(mutex_);
  pid_ = pid;
}

void ExitSignal::CollectAndMark() {
  {
    const std::lock_guard lock(mutex_);
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    exit_code_ = waited == pid_ ? ExitCodeOf(status) : kUnknownExit;
    pid_ = 0;
  }
  changed_.notify_all();
}

bool ExitSignal::Send(int signal) {
  const std::lock_guard lock(mutex_);
  if (exit_code_ || pid_ <= 0) return false;
  return ::kill(pid_, signal) == 0;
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
  if (exit) exit->Watch(pid);
  try {
    std::thread(WaitFor, pid, exit).detach();
  } catch (const std::system_error&) {
    const std::lock_guard lock(g_mutex);
    g_unwatched.push_back(UnwatchedChild{pid, std::move(exit)});
  }
}

}  // namespace vexakey::platform