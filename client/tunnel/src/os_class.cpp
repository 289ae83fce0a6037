#include "vexakey/tunnel/os_class.h"

#include <array>
#include <cstdint>

#include "vexakey/tunnel/strongswan_setup.h"

namespace vexakey::tunnel {
namespace {

// NT versions by major and lowest minor; the last matching row wins.
struct NtClass {
  std::uint32_t major;
  std::uint32_t min_minor;
  std::string_view os_class;
};

constexpr std::array<NtClass, 3> kNtClasses = {{
    {5, 0, "2000"},
    {5, 1, "xp"},
    {6, 0, "vista"},
}};

constexpr std::string_view kOther = "other";
constexpr std::string_view kLinux = "linux";

}  // namespace

std::string g_szOsClass = "other";

std::string_view OsClassOf(const std::optional<platform::OsVersion>& version) {
  const bool on_linux = version && version->platform_id == platform::kPlatformLinux;
  return OsClassOf(version, on_linux && StrongswanReady());
}

bool LacksIpsecTool(const std::optional<platform::OsVersion>& version, std::string_view os_class) {
  return version && version->platform_id == platform::kPlatformLinux && os_class == kOther;
}

std::string_view OsClassOf(const std::optional<platform::OsVersion>& version, bool strongswan_ready) {
  if (version && version->platform_id == platform::kPlatformLinux) return strongswan_ready ? kLinux : kOther;
  if (!version || version->platform_id != platform::kPlatformWin32Nt) return kOther;
  std::string_view found = kOther;
  for (const NtClass& row : kNtClasses) {
    if (version->major == row.major && version->minor >= row.min_minor) found = row.os_class;
  }
  return found;
}

bool NeedsHostChecks(const std::optional<platform::OsVersion>& version) { return OsClassOf(version) == "vista"; }

std::optional<platform::OsVersion> CurrentOsVersion() {
  platform::OsVersion version;
  if (!platform::QueryOsVersion(&version)) return std::nullopt;
  return version;
}

}  // namespace vexakey::tunnel
