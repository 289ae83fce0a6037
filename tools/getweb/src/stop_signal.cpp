#include "stop_signal.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vexakey::getweb {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

// Lock-free atomics are safe to use in a handler, which may also run on another
// thread (libcurl's resolver), so they carry both the note and the armed path.
std::atomic<int> g_stop_signal{0};
std::atomic<bool> g_temporary_armed{false};
char g_temporary_path[PATH_MAX];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int signal_number) {
  const int saved_errno = errno;
  g_stop_signal.store(signal_number);
  if (g_temporary_armed.load()) ::unlink(g_temporary_path);
  errno = saved_errno;
}

}  // namespace

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kStopSignals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns at once with EINTR
  for (int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
}

int StopSignal() { return g_stop_signal.load(); }

void EndByStopSignal() {
  const int signal_number = StopSignal();
  if (signal_number == 0) return;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void ArmTemporaryFile(const char* path) {
  DisarmTemporaryFile();
  if (std::strlen(path) >= sizeof g_temporary_path) return;
  std::strcpy(g_temporary_path, path);
  g_temporary_armed.store(true);
}

void DisarmTemporaryFile() { g_temporary_armed.store(false); }

}  // namespace vexakey::getweb