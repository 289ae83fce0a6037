#include "vexakey/tunnel/ipsec_tool_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "vexakey/base/file_io.h"

namespace vexakey::tunnel {

bool WriteToolFile(const std::filesystem::path& path, std::span<const std::uint8_t> program) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return false;
  // The mode is the file's own, whatever the process's umask.
  const bool written = ::fchmod(fd, 0700) == 0 && base::WriteAll(fd, program);
  const bool closed = ::close(fd) == 0;
  if (written && closed) return true;
  ::unlink(path.c_str());
  return false;
}

}  // namespace vexakey::tunnel
