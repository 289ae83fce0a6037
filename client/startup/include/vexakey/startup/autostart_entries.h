// The Run values on this system: each one the desktop session should start at login is
// kept as an XDG autostart entry in $XDG_CONFIG_HOME/autostart (else ~/.config/autostart),
// one ".desktop" file per value. A set value writes its entry, an empty one removes it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::startup {

// The program and arguments a Run value's text starts.
struct LinuxCommand {
  std::string program;  // absolute path
  std::vector<std::string> arguments;

  bool operator==(const LinuxCommand&) const = default;
};

// The folder of the user's autostart entries: $XDG_CONFIG_HOME/autostart when that
// variable holds an absolute path, else $HOME/.config/autostart.
std::filesystem::path AutostartFolder();

// The entry file of a Run value ("vexakey-u.desktop"), or nothing for a value that is
// not started at login.
std::optional<std::string> EntryFileName(std::string_view run_value);

// What a Run value's text starts here: a leading double quote dropped, the program's
// '\' read as '/' and its ".exe" dropped; the base-directory programs ("\AutoStart.exe
// -A", "\ipseclose.exe -c") keep their switch, any other text is the program's full
// path. Nothing when the program is not an absolute path of printable characters.
std::optional<LinuxCommand> LinuxCommandOf(std::string_view run_text);

// The Exec= value of a command: every argument quoted and escaped as the Desktop Entry
// rules ask, '%' doubled, and the backslashes doubled again for the file's string escape.
std::string ExecValue(const LinuxCommand& command);

// The whole entry file.
std::string DesktopEntryText(std::string_view name, const LinuxCommand& command);

// Writes (text set) or removes (text empty, or a text that names no program here) the
// entry of `run_value`. The file is replaced atomically and a symbolic link in its place
// is replaced, never written through. False when the entry could not be written or
// removed; true also for a value that has no entry.
bool MirrorRunValue(std::string_view run_value, std::string_view text);

}  // namespace vexakey::startup
