// The account profile on the key (file 0xEF01, one text record) and the key serial.
// The three jobs use the reader in g_szReader and report failures in g_szMsgBoxText
// (current language); the read also puts the English text into g_szProgressText.
#pragma once

#include <cstdint>

namespace vexakey::key {

// The key's profile file.
inline constexpr std::uint32_t kProfileFileId = 0xEF01;
inline constexpr std::uint32_t kProfileFileSize = 2560;
// The key's DES key, which answers the router's challenge.
inline constexpr std::uint32_t kDesKeyId = 2;
inline constexpr const char* kKeyLabel = "HyddYxmn";
inline constexpr std::uint32_t kPinRetries = 15;

// Loads g_AccountProfile and g_szKeySerial from the key (in soft-key mode: the soft-key
// profile, never failing) and sets g_bProfileLoaded. 1 on success, 0 on failure; the
// caller shows the failure text.
int ReadKeyProfile();

// Erases and formats the key (the default PIN as officer PIN, g_RememberedUserPin as
// user PIN), writes g_AccountProfile as its record and the first 16 bytes of g_AccessCode
// as DES key 2. A failure is shown through the dialog. 1 on success, 0 on failure.
int WriteKeyProfile();

// Reads the key serial into g_szKeySerial. With report 1 a failure is shown through the
// dialog; with any other value it fails silently. 1 on success, 0 on failure.
int ReadKeySerial(int report);

}  // namespace vexakey::key