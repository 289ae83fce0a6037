// The programs this process started and that still run: its children. A client that
// ends takes them with it, so none writes a reply (a preshared key, an access code)
// after it is gone.
#pragma once

#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vexakey::platform {

// This process's children, by pid.
std::vector<pid_t> RunningChildren();

// Sends SIGTERM to every child named `name` (its /proc comm name, at most 15 characters),
// then waits at most `wait_ms` real milliseconds for them to be gone (the launcher's
// reaper threads collect them). True when none of them is left. Only programs of that
// name: a process may have children that are not the launcher's to end.
bool EndStartedPrograms(std::string_view name, int wait_ms);

}  // namespace vexakey::platform