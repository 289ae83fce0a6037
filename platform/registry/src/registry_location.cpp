#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "vexakey/platform/registry.h"

namespace vexakey::platform {

namespace {

constexpr const char* kCurrentUserFile = "hkcu.reg";
constexpr const char* kLocalMachineFile = "hklm.reg";

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// Empty when there is no home to keep settings in; every write then fails.
std::filesystem::path UserDirectory() {
  // XDG base directories must be absolute; a relative value is ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    return std::filesystem::path(config) / "vexakey";
  }
  const std::filesystem::path home = HomeDirectory();
  return home.empty() ? home : home / ".config" / "vexakey";
}

bool IsWritableDirectory(const std::filesystem::path& dir) {
  struct stat status {};
  // Making a file in a directory takes both write and search permission on it.
  return ::stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path FileIn(const std::filesystem::path& dir, const char* name) {
  // Joining a name to an empty directory would give a relative path, and so a file in the current
  // directory.
  return dir.empty() ? dir : dir / name;
}

}  // namespace

RegistryLocation DefaultRegistryLocation(const std::filesystem::path& machine_dir) {
  if (const char* dir = std::getenv("VEXAKEY_REGISTRY_DIR"); dir && *dir) {
    return {FileIn(dir, kCurrentUserFile), FileIn(dir, kLocalMachineFile), false};
  }
  const std::filesystem::path user_dir = UserDirectory();
  if (IsWritableDirectory(machine_dir)) {
    return {FileIn(user_dir, kCurrentUserFile), FileIn(machine_dir, kLocalMachineFile), true};
  }
  return {FileIn(user_dir, kCurrentUserFile), FileIn(user_dir, kLocalMachineFile), false};
}

}  // namespace vexakey::platform