#include "vexakey/startup/autostart_entries.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "vexakey/base/atomic_file.h"
#include "vexakey/startup/run_values.h"

namespace vexakey::startup {
namespace {

// The file name is the entry's identity on disk. If it is changed in the table, entries already
// written under the old name are no longer found or removed.
struct EntryOf {
  std::string_view run_value;
  std::string_view file_name;
  std::string_view name;  // the entry's Name=, what session settings list
};

// The administrator edition's start-with-login value starts its program the same way.
constexpr std::array<EntryOf, 4> kEntries = {{
    {kUserStartValue, "vexakey-u.desktop", "VexaKey"},
    {kAdminStartValue, "vexakey-p.desktop", "VexaKey Administrator"},
    {kAutoStartValue, "vexakey-autostart.desktop", "VexaKey Auto Connect"},
    {kCloseValue, "vexakey-close.desktop", "VexaKey IPsec Clean-up"},
}};

const EntryOf* FindEntry(std::string_view run_value) {
  const auto found = std::find_if(kEntries.begin(), kEntries.end(),
                                  [&](const EntryOf& entry) { return entry.run_value == run_value; });
  return found == kEntries.end() ? nullptr : &*found;
}

struct BaseProgram {
  std::string_view command;  // as the Run value ends: "\AutoStart.exe -A"
  std::string_view program;  // the file in the base directory
  std::string_view argument;
};

constexpr std::array<BaseProgram, 2> kBasePrograms = {{
    {kAutoStartCommand, "AutoStart", "-A"},
    {kIpsecCloseCommand, "ipseclose", "-c"},
}};

std::string HomeDirectory() {
  // A HOME that is unset or relative is passed over for the user's entry in the password database.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The program path as this system names it.
std::string LinuxPath(std::string_view windows_path) {
  std::string path(windows_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (EndsWithNoCase(path, ".exe")) path.resize(path.size() - 4);
  return path;
}

// A line break in a path would end the Exec= line and let the rest stand as a line of its own.
// Bytes from 0x80 up pass, so UTF-8 paths are accepted.
bool Printable(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string QuotedArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    // These four characters keep a special meaning inside double quotes, so each gets a backslash:
    // a$b becomes "a\$b".
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

bool ReplaceFile(const std::filesystem::path& target, std::string_view text) {
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  return !error && base::WriteFileAtomically(target, text, {.mode = 0644}) == 0;
}

bool RemoveFile(const std::filesystem::path& target) {
  return ::unlink(target.c_str()) == 0 || errno == ENOENT;  // a link goes, not what it names
}

}  // namespace

std::filesystem::path AutostartFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    return std::filesystem::path(config) / "autostart";
  }
  const std::string home = HomeDirectory();
  // An empty path tells MirrorRunValue that there is no place for entries, and it then reports
  // failure.
  if (home.empty()) return {};
  return std::filesystem::path(home) / ".config" / "autostart";
}

std::optional<std::string> EntryFileName(std::string_view run_value) {
  const EntryOf* entry = FindEntry(run_value);
  if (!entry) return std::nullopt;
  return std::string(entry->file_name);
}

std::optional<LinuxCommand> LinuxCommandOf(std::string_view run_text) {
  if (!run_text.empty() && run_text.front() == '"') run_text.remove_prefix(1);
  LinuxCommand command;
  command.program = LinuxPath(run_text);
  for (const BaseProgram& base : kBasePrograms) {
    // The switch has to be split off here, as LinuxPath would keep it in the path.
    // "\opt\vexa\AutoStart.exe -A" leaves the folder "\opt\vexa" and becomes the program
    // "/opt/vexa/AutoStart" with the argument "-A".
    if (!EndsWithNoCase(run_text, base.command)) continue;
    const std::string_view folder = run_text.substr(0, run_text.size() - base.command.size());
    command.program = LinuxPath(folder) + "/" + std::string(base.program);
    command.arguments = {std::string(base.argument)};
    break;
  }
  // Refuses a lone "/" and paths with a drive letter: "C:\Vexa\App.exe" has become "C:/Vexa/App",
  // which does not start with a slash.
  if (command.program.size() < 2 || command.program.front() != '/' || !Printable(command.program)) {
    return std::nullopt;
  }
  return command;
}

std::string ExecValue(const LinuxCommand& command) {
  std::string line = QuotedArgument(command.program);
  for (const std::string& argument : command.arguments) line += ' ' + QuotedArgument(argument);
  std::string value;
  // Works on the line that is already quoted, so the two escapes add up: one backslash in an
  // argument is two after QuotedArgument and four here, and 50% becomes 50%%.
  for (const char c : line) {
    if (c == '%') value += '%';     // no field code: a literal percent sign
    if (c == '\\') value += '\\';   // the string escape comes off before the quoting rules apply
    value += c;
  }
  return value;
}

// `name` goes in unescaped, so it must hold no line break or backslash; the names in the table
// meet this.
std::string DesktopEntryText(std::string_view name, const LinuxCommand& command) {
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += name;
  text += "\nExec=" + ExecValue(command) + "\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

bool MirrorRunValue(std::string_view run_value, std::string_view text) {
  const EntryOf* entry = FindEntry(run_value);
  if (!entry) return true;
  const std::filesystem::path folder = AutostartFolder();
  if (folder.empty()) return false;
  const std::filesystem::path file = folder / entry->file_name;
  // An empty text removes the entry and reports whether that worked. A text that names no program
  // also removes it but returns false, since the wanted entry could not be made.
  const std::optional<LinuxCommand> command = text.empty() ? std::nullopt : LinuxCommandOf(text);
  // A text that starts nothing here leaves no entry that would start an older command.
  if (!command) return RemoveFile(file) && text.empty();
  return ReplaceFile(file, DesktopEntryText(entry->name, *command));
}

}  // namespace vexakey::startup
