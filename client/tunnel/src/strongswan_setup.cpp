#include "vexakey/tunnel/strongswan_setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "vexakey/platform/user_folders.h"

namespace vexakey::tunnel {

namespace {

constexpr std::string_view kUnixScheme = "unix://";
constexpr const char* kDefaultViciUri = "unix:///var/run/charon.vici";
constexpr std::array<const char*, 3> kSystemFolders = {"/usr/sbin", "/usr/local/sbin", "/sbin"};

bool IsExecutableFile(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> Usable(const std::filesystem::path& path) {
  if (!path.is_absolute() || !IsCommandLineSafe(path.string()) || !IsExecutableFile(path)) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> SearchSwanctl() {
  for (const char* folder : kSystemFolders) {
    if (auto found = Usable(std::filesystem::path(folder) / "swanctl")) return found;
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (auto found = Usable(std::filesystem::path(folder) / "swanctl")) return found;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

bool IsCommandLineSafe(const std::string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

std::optional<std::filesystem::path> SwanctlProgram() {
  if (const char* chosen = std::getenv("VEXAKEY_SWANCTL")) {
    if (*chosen == '\0') return std::nullopt;
    return Usable(chosen);
  }
  return SearchSwanctl();
}

std::optional<std::string> ViciUri() {
  const char* chosen = std::getenv("VEXAKEY_VICI_URI");
  const std::string uri = chosen ? chosen : kDefaultViciUri;
  if (!uri.starts_with(kUnixScheme) || !IsCommandLineSafe(uri) || uri.find(' ') != std::string::npos) {
    return std::nullopt;
  }
  if (!ViciSocketPath(uri).is_absolute()) return std::nullopt;
  return uri;
}

std::filesystem::path ViciSocketPath(const std::string& uri) {
  if (!uri.starts_with(kUnixScheme)) return {};
  return uri.substr(kUnixScheme.size());
}

std::optional<std::filesystem::path> TunnelDirectory() {
  std::filesystem::path folder;
  if (const char* chosen = std::getenv("VEXAKEY_TUNNEL_DIR"); chosen && *chosen) {
    folder = chosen;
  } else {
    folder = platform::RuntimeFolder();  // the work folders' private folder
  }
  if (!folder.is_absolute() || !IsCommandLineSafe(folder.string())) return std::nullopt;
  return folder;
}

StrongswanProblem FindStrongswanProblem() {
  if (!SwanctlProgram()) return StrongswanProblem::kNotInstalled;
  const auto uri = ViciUri();
  struct stat status {};
  if (!uri || ::stat(ViciSocketPath(*uri).c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
    return StrongswanProblem::kCharonNotRunning;
  }
  if (!TunnelDirectory()) return StrongswanProblem::kNoTunnelFolder;
  return StrongswanProblem::kNone;
}

bool StrongswanReady() {
  const StrongswanProblem problem = FindStrongswanProblem();
  // A missing folder shows when the tunnel is set up, where the user is told why.
  return problem == StrongswanProblem::kNone || problem == StrongswanProblem::kNoTunnelFolder;
}

}  // namespace vexakey::tunnel
