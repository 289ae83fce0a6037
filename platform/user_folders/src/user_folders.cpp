#include "vexakey/platform/user_folders.h"

#include <cstdlib>

namespace vexakey::platform {

namespace {

constexpr std::string_view kSystemFolder = "vexakey";

// An XDG variable counts only with an absolute path; a relative one is ignored.
std::filesystem::path AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || *value != '/') return {};
  return value;
}

// $<variable>/vexakey, else the fallback below the home folder.
std::filesystem::path UserFolder(const char* variable, const std::filesystem::path& below_home) {
  if (std::filesystem::path chosen = AbsoluteVariable(variable); !chosen.empty()) return chosen / kSystemFolder;
  const std::filesystem::path home = HomeFolder();
  return home.empty() ? std::filesystem::path() : home / below_home;
}

}  // namespace

std::filesystem::path HomeFolder() { return AbsoluteVariable("HOME"); }

std::filesystem::path RuntimeFolder() { return UserFolder("XDG_RUNTIME_DIR", ".cache/vexakey/run"); }

std::filesystem::path StateFolder() { return UserFolder("XDG_STATE_HOME", ".local/state/vexakey"); }

}  // namespace vexakey::platform