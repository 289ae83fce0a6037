// The switches of the client's command line.
//
// `arguments` is the program's argv: the program's path, then the arguments. A switch is
// a whole argument after the path: the path and arguments that merely hold the characters
// of a switch (a folder named "my-Apps", a file "x-P:1") never count. "-A" and "-P:" are
// case-sensitive; the COM server switches are tokens that follow '-' or '/' in the
// arguments and are compared without regard to letter case.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::app {

inline constexpr std::size_t kAutoStartPinMax = 19;
inline constexpr std::string_view kAutoStartSwitch = "-A";
inline constexpr std::string_view kPinSwitch = "-P:";

// "-A" as an argument: start hidden, log in and connect without a click.
bool IsAutoStart(std::span<char* const> arguments);

// Whether an argument begins with "-P:".
bool HasPinSwitch(std::span<char* const> arguments);

// Takes the PIN of "-P:" out of the program's own argument strings. The PIN is the text
// after "-P:" in the first argument that begins with it, up to the end of the command line
// (the arguments after it count, each after a single blank), cut to 19 characters; ""
// when no argument begins with "-P:" or nothing follows it. Those characters are
// overwritten with '*' in place, so that the PIN no longer shows in the process list.
// The caller wipes the text it gets.
std::string TakeAutoStartPin(std::span<char*> arguments);

// What the COM server switches ask of start-up.
enum class ComSwitch {
  kNone,         // an ordinary start
  kRegServer,    // register, then exit at once without a window
  kUnregServer,  // unregister, then exit at once without a window
  kEmbedding,    // no window; the message loop runs without one
  kAutomation,   // the same as kEmbedding
};

// The switch the arguments carry; registration switches win over the others, as start-up
// looks for them first.
ComSwitch FindComSwitch(std::span<char* const> arguments);

// The process command line as one text: the program, then the arguments, separated by
// single spaces; the program is quoted when it contains a blank.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

}  // namespace vexakey::app