// Where the "linux" class finds strongSwan: the swanctl program, the URI of charon's
// VICI socket, and the private folder the tunnel's connection file is written to.
// Each is read from the environment at the moment of use, so tests and users can point
// the client at a charon of their own:
//  - VEXAKEY_SWANCTL: the swanctl program; empty means none (the class is then "other").
//    Unset: /usr/sbin, /usr/local/sbin, /sbin and then PATH are searched (a desktop
//    user's PATH often lacks the sbin folders).
//  - VEXAKEY_VICI_URI: "unix://" and an absolute socket path; unset: charon's default
//    unix:///var/run/charon.vici.
//  - VEXAKEY_TUNNEL_DIR: the folder for the connection file; unset: the user's private
//    runtime folder, $XDG_RUNTIME_DIR/vexakey, or ~/.cache/vexakey/run without a runtime
//    folder (vexakey::platform::RuntimeFolder()), where the work folders are too.
// Each value ends up in a command line, so one holding a double quote or backslash (which
// would change how the line splits) counts as not set up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vexakey::tunnel {

// The swanctl program as an absolute path, or nothing when it is not installed.
std::optional<std::filesystem::path> SwanctlProgram();

// charon's VICI socket URI, or nothing when VEXAKEY_VICI_URI is not a usable one.
std::optional<std::string> ViciUri();

// The socket file of a "unix://" URI.
std::filesystem::path ViciSocketPath(const std::string& uri);

// The folder for the connection file, or nothing without a home or runtime folder.
std::optional<std::filesystem::path> TunnelDirectory();

// What keeps the tunnel from being set up, as far as can be told without asking charon.
enum class StrongswanProblem {
  kNone,
  kNotInstalled,       // no usable swanctl program
  kCharonNotRunning,   // no socket where charon's should be, or charon does not answer on it
  kCharonBusy,         // charon holds connections other than the client's
  kNoTunnelFolder,     // no private folder for the connection file
};

// The first problem found: swanctl, then charon's socket, then the folder.
StrongswanProblem FindStrongswanProblem();

// swanctl is installed and charon's socket is there: the tunnel can be set up.
bool StrongswanReady();

// True when a path or URI may stand in a command line of the client: it splits as one
// argument when quoted (no double quote, no backslash, no control character).
bool IsCommandLineSafe(const std::string& text);

}  // namespace vexakey::tunnel
