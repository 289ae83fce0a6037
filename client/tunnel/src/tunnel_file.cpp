#include "vexakey/tunnel/tunnel_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "vexakey/base/atomic_file.h"
#include "vexakey/base/file_io.h"

namespace vexakey::tunnel {

bool EnsurePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return false;
  }
  if ((status.st_mode & 077) == 0) return true;
  return ::chmod(folder.c_str(), 0700) == 0;
}

bool WritePrivateFile(const std::filesystem::path& file, std::string_view text) {
  return base::WriteFileAtomically(file, text, {.mode = 0600, .secret = true}) == 0;
}

bool WipeAndDeleteFile(const std::filesystem::path& file) { return base::WipeAndRemoveFile(file); }

}  // namespace vexakey::tunnel
