#include "vexakey/provision_tool/provision_options.h"

#include <charconv>
#include <functional>
#include <map>
#include <string_view>

namespace vexakey::provision_tool {

namespace {

// A descriptor number: 0 to 1023 in decimal.
std::optional<int> ReadDescriptor(std::string_view text) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > 1023) return std::nullopt;
  return value;
}

std::optional<int> ReadLanguage(std::string_view text) {
  if (text == "en") return 0;
  if (text == "zh-CN") return 1;
  if (text == "zh-TW") return 2;
  return std::nullopt;
}

using Setter = std::function<bool(Options&, const std::string&)>;

const std::map<std::string_view, Setter>& Setters() {
  static const std::map<std::string_view, Setter> setters = {
      {"--router", [](Options& o, const std::string& v) { o.router = v; return true; }},
      {"--user", [](Options& o, const std::string& v) { o.user = v; return true; }},
      {"--reader", [](Options& o, const std::string& v) { o.reader = v; return true; }},
      {"--group", [](Options& o, const std::string& v) { o.group = v; return true; }},
      {"--host-name", [](Options& o, const std::string& v) { o.host_name = v; return true; }},
      {"--mac1", [](Options& o, const std::string& v) { o.mac1 = v; return true; }},
      {"--mac2", [](Options& o, const std::string& v) { o.mac2 = v; return true; }},
      {"--port", [](Options& o, const std::string& v) { o.port = v; return true; }},
      {"--wins", [](Options& o, const std::string& v) { o.wins = v; return true; }},
      {"--password-fd", [](Options& o, const std::string& v) { return (o.password_fd = ReadDescriptor(v)).has_value(); }},
      {"--pin-fd", [](Options& o, const std::string& v) { return (o.pin_fd = ReadDescriptor(v)).has_value(); }},
      {"--language", [](Options& o, const std::string& v) {
         const auto language = ReadLanguage(v);
         if (language) o.language = *language;
         return language.has_value();
       }},
  };
  return setters;
}

// Options that only the key command takes.
bool KeyOnly(std::string_view name) {
  return name == "--group" || name == "--host-name" || name == "--mac1" || name == "--mac2" || name == "--port" ||
         name == "--wins" || name == "--pin-fd";
}

ParsedOptions Refuse(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  if (arguments.empty()) return Refuse("a command is needed: groups or key");
  const std::string& command = arguments.front();
  if (command == "--help" || command == "-h" || command == "help") return {options, {}};
  if (command == "groups") {
    options.command = Command::kGroups;
  } else if (command == "key") {
    options.command = Command::kKey;
  } else {
    return Refuse("unknown command: " + command);
  }
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--help" || name == "-h") return {Options{}, {}};
    const auto setter = Setters().find(name);
    if (setter == Setters().end()) return Refuse("unknown option: " + name);
    if (options.command != Command::kKey && KeyOnly(name)) return Refuse(name + " belongs to the key command");
    if (i + 1 >= arguments.size()) return Refuse(name + " needs a value");
    if (!setter->second(options, arguments[++i])) return Refuse("bad value for " + name);
  }
  if (options.router.empty()) return Refuse("--router is needed");
  if (options.user.empty()) return Refuse("--user is needed");
  if (options.command == Command::kKey) {
    if (!options.reader) return Refuse("--reader is needed: the key in it is erased");
    if (options.group.empty()) return Refuse("--group is needed");
    if (options.host_name.empty()) return Refuse("--host-name is needed");
  }
  return {options, {}};
}

const char* HelpText() {
  return R"(vexakey-provision: provisions VexaKey USB keys from a branch router's group accounts.

  vexakey-provision groups --router ADDR --user NAME [--reader NAME] [--password-fd N]
      Logs in to the router's privilege interface and lists its group accounts, one a
      line. The request names the serial of the key in the reader (without --reader: the
      first reader that holds a key).

  vexakey-provision key --router ADDR --user NAME --reader NAME --group GROUP
                        --host-name NAME [--mac1 MAC] [--mac2 MAC] [--port 443|10443]
                        [--wins A.B.C.D] [--password-fd N] [--pin-fd N]
      Fetches the user configuration of GROUP for the key's user HOST-NAME (1 to 20
      characters), then erases the key in the reader and writes the account profile and
      the access code to it. The key's officer PIN becomes the default PIN, its user PIN
      the PIN given. --mac1/--mac2 bind the key to those network adapters (six octets,
      '-' or ':' between them); --port is the router port the user's client will use
      (default 443); --wins the WINS server (default 0.0.0.0, none).

Common options:
  --password-fd N   read the router password as one line from descriptor N
  --pin-fd N        read the key's new user PIN as one line from descriptor N (it may
                    be the same descriptor as the password: password first, then PIN)
  --language L      messages in en (default), zh-CN or zh-TW
  The router password and the PIN are never taken from the command line: without a
  descriptor they are asked for on the terminal, without echo.
  User name and password: at most 15 characters each.

getweb is run from the tools folder beside this program, with the router's trust file
(getweb-trust.pem) there. It works in a folder of this run's own, made in
$XDG_RUNTIME_DIR/vexakey (else ~/.cache/vexakey/run) and removed at the end: nothing
is written beside this program.

Exit status:
  0  done
  2  bad command line
  3  a value was refused (router login, host name, MAC, WINS, PIN, or it could not be read)
  4  the router did not answer on port 443 or 10443
  5  the router refused: reply missing or malformed, protocol version, no such group
  6  the key could not be found, read, formatted or written
  7  the tools folder beside the program is missing, or the work folder cannot be used
)";
}

}  // namespace vexakey::provision_tool