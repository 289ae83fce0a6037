#include "child_reaper.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

std::mutex g_mutex;
std::vector<pid_t> g_unwatched;  // children no thread could be made for

void WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Collects the unwatched children that have ended; waitpid() answers 0 for one that
// still runs.
void CollectUnwatched() {
  const std::lock_guard lock(g_mutex);
  std::erase_if(g_unwatched, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace

void ReapInBackground(pid_t pid) {
  CollectUnwatched();
  try {
    std::thread(WaitFor, pid).detach();
  } catch (const std::system_error&) {
    const std::lock_guard lock(g_mutex);
    g_unwatched.push_back(pid);
  }
}

}  // namespace platform
