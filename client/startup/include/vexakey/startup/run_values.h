// The settings the dialog reads and writes: the Run values of the current user and the
// soft-key flag of the machine. The Run values that start a program at login are kept
// as autostart entries of the desktop session as well (autostart_entries.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexakey::startup {

inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kUserStartValue = "VexaKey_U";   // start with login, user edition
inline constexpr std::string_view kAdminStartValue = "VexaKey_P";  // start with login, administrator edition
inline constexpr std::string_view kAutoStartValue = "VexaKey_AUTOSTART";
inline constexpr std::string_view kCloseValue = "VexaKey_Close";
inline constexpr std::string_view kSoftKeyParentKey = "SOFTWARE\\Vexa\\VexaKey";
inline constexpr std::string_view kSoftKeySubkey = "softkey";

// Programs in the base directory that the Run values name. The launcher finds a program
// written with ".exe" without it, and reads '\' as '/'.
inline constexpr std::string_view kAutoStartCommand = "\\AutoStart.exe -A";
inline constexpr std::string_view kIpsecCloseCommand = "\\ipseclose.exe -c";

// A Run value of the current user; "" when it cannot be read.
std::string ReadRunValue(std::string_view name);
// Writes a Run value (the empty text included: it is set, not deleted) and its autostart
// entry. Emptying the auto-connect value also deletes the PIN kept for auto connect.
void WriteRunValue(std::string_view name, const std::string& text);

// The default value of HKEY_LOCAL_MACHINE\SOFTWARE\Vexa\VexaKey\softkey, at most 2 bytes
// of text; nothing when the key cannot be opened or the value read.
std::optional<std::string> ReadSoftKeyFlag();
// Creates the key where needed and sets the flag ("0" or "1").
void WriteSoftKeyFlag(std::string_view flag);

}  // namespace vexakey::startup