// Program-wide state of the client: one copy each, set at start-up and read by the
// dialog, the token jobs and the workers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vexakey/state/command_line_copy.h"

namespace vexakey::state {

inline constexpr std::size_t kReaderNameMax = 127;   // g_szReader is a 128-byte text
inline constexpr std::size_t kCommandLineMax = 499;  // g_szCmdLine is a 500-byte text

extern int g_nPage;                  // DlgPage of the page on screen
extern std::atomic<int> g_nLanguage;  // read by workers too
extern bool g_bSoftKey;              // router address, user and password typed instead of a key
extern std::string g_szReader;       // reader in use: item 0 of 1029, "" without a token
// The process command line and whether the start is automatic; clearing it ends automatic
// mode (failed host checks, a failed login, the window opened from the tray, a connect run).
extern CommandLineCopy<kCommandLineMax + 1> g_szCmdLine;

// Copies cut to the size of their buffers.
void SetReader(std::string_view name);
void SetCmdLine(std::string_view text, bool automatic);

// Wipes a text that held a secret before it is released.
void WipeText(std::string& text);
// Overwrites bytes that held a secret with zeros.
void WipeBytes(std::span<std::uint8_t> bytes);

}  // namespace vexakey::state