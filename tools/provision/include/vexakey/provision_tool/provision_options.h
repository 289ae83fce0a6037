// The command line of vexakey-provision. Secrets never come from it: the router
// password and the key's user PIN are read from the terminal or from a descriptor.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexakey::provision_tool {

enum class Command { kHelp, kGroups, kKey };

struct Options {
  Command command = Command::kHelp;
  std::string router;                 // --router
  std::string user;                   // --user
  std::optional<std::string> reader;  // --reader; groups: the first reader holding a key without it
  std::string group;                  // --group (key)
  std::string host_name;              // --host-name (key)
  std::optional<std::string> mac1;    // --mac1, --mac2 (key): either one binds the key
  std::optional<std::string> mac2;
  std::string port = "443";           // --port (key): the SSL port the user's client uses
  std::string wins = "0.0.0.0";       // --wins (key)
  std::optional<int> password_fd;     // --password-fd
  std::optional<int> pin_fd;          // --pin-fd (key)
  int language = 0;                   // --language en|zh-CN|zh-TW
};

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // why the command line was refused, when options is empty
};

// Reads the arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The text of --help, exit codes included.
const char* HelpText();

}  // namespace vexakey::provision_tool