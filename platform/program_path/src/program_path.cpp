#include "vexakey/platform/program_path.h"

#include <system_error>

namespace vexakey::platform {

std::filesystem::path OwnProgramPath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

std::filesystem::path OwnProgramFolder() { return OwnProgramPath().parent_path(); }

}  // namespace vexakey::platform