// The tunnel guard: `ipseclose --guard PID`, which the "linux" class starts from the
// client's base directory as it is about to load a tunnel. It runs in a session of its
// own, so it outlives a client that crashes or is killed, and then removes what that
// client left: the tunnel, the connection file with the preshared key, the clean-up Run
// value, getweb runs and their reply files. When the client removes the tunnel itself
// (the connection file goes), or a newer guard of the same client takes over, it ends
// with nothing done. The process id is the only thing on its command line.
#pragma once

#include <filesystem>
#include <string_view>

#include "vexakey/tunnel/ipsec_policy.h"

namespace vexakey::tunnel {

inline constexpr std::string_view kGuardSwitch = "--guard";
inline constexpr std::string_view kGuardProgramName = "ipseclose";
// Beside the connection file: the process id of the newest guard. An older guard that
// finds another id there leaves the tunnel to that one.
inline constexpr std::string_view kGuardMarkerName = "vexakey-guard";

// ipseclose in the folder of the running program (the client's base directory); empty
// when the running program cannot be told.
std::filesystem::path GuardBesideThisProgram();

// The command text that starts `program` as the guard of the process `client`.
std::string GuardCommand(const std::filesystem::path& program, long client);

// Starts host.tunnel_guard as this process's guard through the host's launcher, in the
// host's working folder. False when it was not started (no program, or a path that
// cannot stand in a command line).
bool StartTunnelGuard(IpsecHost& host);

}  // namespace vexakey::tunnel
