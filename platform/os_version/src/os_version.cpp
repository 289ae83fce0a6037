#include "vexakey/platform/os_version.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstdlib>
#include <vector>

namespace vexakey::platform {

namespace {

// Splits "a.b.c" into decimal numbers; nothing when any part is empty or not a number.
std::optional<std::vector<std::uint32_t>> DottedNumbers(std::string_view text) {
  std::vector<std::uint32_t> numbers;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    std::uint32_t number = 0;
    const auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    if (part.empty() || error != std::errc() || stop != part.data() + part.size()) return std::nullopt;
    numbers.push_back(number);
    if (dot == std::string_view::npos) return numbers;
    text.remove_prefix(dot + 1);
  }
}

// The kernel release begins "major.minor.patch"; what follows (a distribution tag) is
// not a version, and the patch level has no place in the record.
bool KernelVersion(OsVersion* version) {
  utsname names{};
  if (::uname(&names) != 0) return false;
  const std::string_view release(names.release);
  const auto numbers = DottedNumbers(release.substr(0, release.find_first_not_of("0123456789.")));
  if (!numbers || numbers->size() < 2) return false;
  *version = OsVersion{(*numbers)[0], (*numbers)[1], 0, kPlatformLinux};
  return true;
}

}  // namespace

std::optional<OsVersion> ParseWindowsVersion(std::string_view text) {
  const auto numbers = DottedNumbers(text);
  if (!numbers || numbers->size() < 2 || numbers->size() > 3) return std::nullopt;
  const std::uint32_t build = numbers->size() == 3 ? (*numbers)[2] : 0;
  return OsVersion{(*numbers)[0], (*numbers)[1], build, kPlatformWin32Nt};
}

bool QueryOsVersion(OsVersion* version) {
  if (const char* text = std::getenv("VEXAKEY_WINDOWS_VERSION")) {
    if (const auto windows = ParseWindowsVersion(text)) {
      *version = *windows;
      return true;
    }
  }
  return KernelVersion(version);
}

}  // namespace vexakey::platform