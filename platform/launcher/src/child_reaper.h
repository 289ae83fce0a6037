// Collects the exit of every child the launcher starts, so none lingers as a zombie.
#pragma once

#include <sys/types.h>

namespace platform {

// Waits for `pid` on a detached thread of its own. Only that process is waited for,
// so children that other code (a GUI toolkit's process class) starts and waits for
// keep their exit status. Should no thread be available, the child is collected by a
// later call instead.
void ReapInBackground(pid_t pid);

}  // namespace platform
