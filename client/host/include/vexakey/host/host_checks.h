// Host checks: whether the smart-card service runs, whether the firewall is on and
// whether User Account Control is off. They read what system commands print and one
// registry value; both come in through small interfaces so the checks can be tested
// with scripted answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexakey::host {

// Runs a command (no shell) and returns the start of what it printed, at most
// capacity bytes; empty when it could not be started or printed nothing.
using CommandCapture = std::function<std::string(const std::string& command, std::size_t capacity,
                                                 int initial_pause_ms)>;

// Reads a value of HKEY_LOCAL_MACHINE\key as raw bytes; nullopt when it cannot be read.
using MachineValueReader =
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& key, const std::string& name)>;

inline constexpr std::size_t kCaptureSize = 1024;
inline constexpr const char* kServiceQuery = "cmd /c sc query scardsvr";
inline constexpr const char* kServiceStart = "cmd /c sc start scardsvr";
inline constexpr const char* kFirewallQuery = "cmd /c netsh firewall show state";

// The nine byte strings, one of which marks the firewall as on (label, blanks, "= ",
// value, in the code pages the listing may come in).
const std::vector<std::string>& FirewallOnTexts();

// kServiceQuery: true when the output holds "RUNNING"; kFirewallQuery: true when it
// holds one of the firewall texts; any other command is run and counts as true.
bool CheckCommandOutput(const CommandCapture& capture, const std::string& command);

// True exactly when "EnableLUA" reads as four zero bytes.
bool IsUacDisabled(const MachineValueReader& read);

}  // namespace vexakey::host