// The switches of the client's command line.
//
// "-A" and "-P:" are found by plain, case-sensitive substring search anywhere in the
// line, the program path included. The COM server switches are tokens that follow '-'
// or '/' and are compared without regard to letter case.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client {

inline constexpr std::size_t kAutoStartPinMax = 19;
inline constexpr std::string_view kPinSwitch = "-P:";

// "-A" anywhere in the line: start hidden, log in and connect without a click.
bool IsAutoStart(std::string_view command_line);
// The same asked of the arguments the line is joined from.
bool IsAutoStart(std::span<char* const> arguments);

// The text after the first "-P:" up to the end of the line, cut to 19 characters;
// "" when there is no "-P:" or nothing follows it.
std::string AutoStartPin(std::string_view command_line);

// Takes the PIN out of the program's own argument strings: returns what AutoStartPin
// reads from the line JoinCommandLine makes of them and overwrites those characters with
// '*' in place, so that the PIN no longer shows in the process list. The caller wipes
// the text it gets.
std::string TakeAutoStartPin(std::span<char*> arguments);

// What the COM server switches ask of start-up.
enum class ComSwitch {
  kNone,         // an ordinary start
  kRegServer,    // register, then exit at once without a window
  kUnregServer,  // unregister, then exit at once without a window
  kEmbedding,    // no window; the message loop runs without one
  kAutomation,   // the same as kEmbedding
};

// The switch the line carries; registration switches win over the others, as start-up
// looks for them first.
ComSwitch FindComSwitch(std::string_view command_line);

// The process command line as one text: the program, then the arguments, separated by
// single spaces; the program is quoted when it contains a blank.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The command line the client keeps once TakeAutoStartPin took the PIN out of
// `arguments`. `automatic` is IsAutoStart of the arguments as they were given: when only
// the PIN's characters held the "-A", " -A" is added, so that the start stays automatic.
std::string KeptCommandLine(const std::vector<std::string>& arguments, bool automatic);

}  // namespace client
