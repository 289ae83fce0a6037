// How a command text of the client becomes a program and its arguments.
//
// The text is split by the rules Windows programs apply to their command line
// (CommandLineToArgvW):
//  - arguments are separated by blanks (spaces, tabs) outside double quotes;
//  - the program name, the first argument, ends at the first blank, or, when it starts
//    with a double quote, at the next double quote; it knows no other rule;
//  - in the other arguments a double quote opens or closes a quoted part and is not kept;
//  - 2n backslashes before a double quote become n backslashes, and the quote acts as
//    above; 2n+1 backslashes before a quote become n backslashes and a literal quote;
//    backslashes anywhere else are kept as they are;
//  - inside a quoted part, two double quotes in a row give one literal quote and end the
//    quoted part (so three in a row give one literal quote and keep it open);
//  - a quoted part left open runs to the end of the text.
// Blanks before the program name are skipped, as the process creation does.
//
// No shell is involved. There is no command interpreter on this system either, so
// "cmd /c <command>" (also "cmd.exe", "/C") is served here with the two features of the
// interpreter the client relies on: <command> is run as a command text of its own, and
// may end with "> file" or ">> file", which sends its standard output to that file in
// the working directory. The file must be a plain name ("route.txt"; no '/' or '\',
// not "." or ".."), so it cannot land outside the working directory. A text given to
// cmd that needs anything more of the interpreter (an unquoted '|', '&', '<', a '>'
// anywhere but at the end, a numbered stream such as "2>") is refused. Outside
// "cmd /c", '>' is an ordinary character.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::platform {

// The arguments of a command text; the first names the program. Empty for blank text.
std::vector<std::string> SplitCommandLine(std::string_view text);

struct CommandPlan {
  std::vector<std::string> arguments;  // arguments[0] names the program
  std::string output_file;             // "" or the plain file name standard output goes to
  bool append_output = false;          // ">>" rather than ">"

  bool operator==(const CommandPlan&) const = default;
};

// What starting `command_text` means, or nothing when it names no program or asks for
// more of the command interpreter than is served.
std::optional<CommandPlan> PlanCommand(std::string_view command_text);

// A file name that stays in the directory it is opened in.
bool IsPlainFileName(std::string_view name);

}  // namespace vexakey::platform