// The running system's version, in the shape of the Windows extended version record.
//
// On Linux the query reports the kernel's major and minor number with a platform id of
// its own (kPlatformLinux), which no Windows branch of the client takes. Setting
// VEXAKEY_WINDOWS_VERSION to "major.minor" or "major.minor.build" (for example 5.1 or
// 6.1.7601) makes it report that Windows NT version instead, so the 2000, XP and Vista
// branches can be run on this machine. A text that is not of that form is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexakey::platform {

// Platform ids as Windows numbers them, and one for this system.
inline constexpr std::uint32_t kPlatformWin32s = 0;
inline constexpr std::uint32_t kPlatformWin32Windows = 1;  // Windows 95, 98, Me
inline constexpr std::uint32_t kPlatformWin32Nt = 2;
inline constexpr std::uint32_t kPlatformLinux = 0x4C58;  // "LX": outside the Windows range

struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platform_id = kPlatformLinux;

  bool operator==(const OsVersion&) const = default;
};

// Fills `version`; false when the system cannot tell (the caller then knows nothing).
bool QueryOsVersion(OsVersion* version);

// The Windows NT version a VEXAKEY_WINDOWS_VERSION text names, or nothing.
std::optional<OsVersion> ParseWindowsVersion(std::string_view text);

}  // namespace vexakey::platform