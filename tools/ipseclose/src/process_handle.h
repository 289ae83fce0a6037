// Process file descriptors (pidfds), which name one process for good: a later process
// given the same id is never reached through one. Called through syscall(), as the C
// library's own declarations are not usable from C++ everywhere.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>

namespace vexakey::ipseclose {

// A pidfd for the process `pid`, or -1 with errno set (ESRCH: there is none).
inline int OpenProcessHandle(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Sends `signal_number` to the process of `handle`; true when it was sent.
inline bool SignalProcess(int handle, int signal_number) {
  return ::syscall(SYS_pidfd_send_signal, handle, signal_number, nullptr, 0) == 0;
}

}  // namespace vexakey::ipseclose