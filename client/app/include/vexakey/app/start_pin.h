// The PIN an automatic start logs in with, when the command line gives one: "-P:<pin>"
// (see command_switches.h), or "--pin-fd N", a line read from the open descriptor N,
// which scripts use so that the PIN never is an argument at all.
//
// The PIN is taken before anything else runs: the "-P:" text is overwritten in the
// program's own arguments, which the process list shows to every user, and the
// descriptor is read and closed so that no program the client starts inherits it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vexakey/key/secret_text.h"

namespace vexakey::app {

inline constexpr std::string_view kPinDescriptorSwitch = "--pin-fd";
inline constexpr int kPinDescriptorMax = 1023;
// The most read from the descriptor: more than any PIN and its line end.
inline constexpr std::size_t kPinLineMax = 64;

// What "--pin-fd N" asks for: no descriptor, descriptor N, or a problem with the switch.
struct PinDescriptor {
  std::optional<int> fd;
  std::string problem;  // "" when the switch is absent or well formed
};

// "--pin-fd" as a whole argument followed by a descriptor number, 0 to 1023 in decimal.
PinDescriptor FindPinDescriptor(std::span<char* const> arguments);

// The PIN a line read from the descriptor gives: the text before its '\n' (and before a
// '\r' that ends it); nothing when that holds a NUL or is longer than the 19 characters
// "-P:" takes.
std::optional<std::string> PinOfLine(std::string_view line);

// Reads one line (at most kPinLineMax bytes, one at a time so that nothing after it is
// taken) from `fd`, then gives up the descriptor: it is closed, or a standard one is left
// open on /dev/null. Fills `pin`; false with a problem text, which never holds what was
// read.
bool ReadPinDescriptor(int fd, key::SecretText* pin, std::string* problem);

// What the command line asks of the start, read before its PIN left the arguments.
struct StartCommand {
  key::SecretText pin;  // of "-P:" or "--pin-fd"; empty when neither is given
  bool automatic = false;   // "-A" among the arguments as given
};

// Takes the PIN of "-P:" or "--pin-fd" out of the command line into `start`. Returns ""
// or the problem that makes the command line unusable; the "-P:" text has left the
// arguments either way.
std::string TakeStartCommand(std::span<char*> arguments, StartCommand* start);

// Tells a problem of TakeStartCommand on stderr; returns the exit code of a bad command line.
int ReportBadCommandLine(std::string_view program, std::string_view problem);

}  // namespace vexakey::app