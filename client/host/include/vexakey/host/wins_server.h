// The WINS server a key's profile names, set on every interface Windows lists. Linux
// has no WINS: there nothing is run and nothing is shown.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::platform {
class Launcher;
}

namespace vexakey::host {

inline constexpr const char* kWinsListCommand = "cmd /c netsh interface ip show wins > wins.txt";
inline constexpr const char* kWinsListingFile = "wins.txt";
inline constexpr int kWinsListingPauseMs = 3000;
inline constexpr std::size_t kInterfaceNameMax = 29;
inline constexpr std::size_t kWinsCaptureSize = 1024;

// The interface names of a WINS listing: every text between a pair of double quotes, cut
// to kInterfaceNameMax characters. A name that would break out of its quotes on a command
// line (empty, a control character, a backslash before the closing quote) is left out.
std::vector<std::string> WinsInterfaceNames(std::string_view listing);

// "cmd /c netsh interface ip set wins \"<name>\" static <server>".
std::string SetWinsCommand(std::string_view interface_name, std::string_view wins_server);

struct WinsHost {
  platform::Launcher& launcher;
  std::filesystem::path directory;                          // where "wins.txt" is written; empty: current
  std::function<void(std::string_view english)> progress;   // shows a progress line
};

// Does nothing for an empty server, "0.0.0.0", a server that is not a dotted IPv4
// address, or an OS class that is not Windows'. Otherwise shows "Set Wins server.",
// lists the interfaces (once more when the listing is missing or empty), sets the
// server on each through the command runner and deletes the listing. Failed commands
// are not noticed.
void SetWinsServer(std::string_view wins_server, std::string_view os_class, const WinsHost& host);

}  // namespace vexakey::host
