// ipseclose --guard PID: the tunnel guard of the client PID (vexakey/tunnel/tunnel_guard.h).
#pragma once

#include <sys/types.h>

namespace vexakey::ipseclose {

// Guards the tunnel of `client` until it ends or removes the tunnel; the exit status
// of ipseclose (0 done, 1 the clean-up or the wait could not run).
int RunGuard(pid_t client);

}  // namespace vexakey::ipseclose