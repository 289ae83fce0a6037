#include "log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexakey::getweb {

namespace {

constexpr mode_t kLogMode = 0600;

// A new file of the user's alone at `path`, replacing a file that was there.
int CreateAfresh(const std::string& path) {
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0) {
    if (S_ISLNK(old.st_mode)) {
      errno = ELOOP;
      return -1;
    }
    if (::unlink(path.c_str()) != 0) return -1;
  }
  // Exclusive: should anything take the name meanwhile, a link above all, this fails.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLogMode);
  if (fd < 0) return -1;
  if (::fchmod(fd, kLogMode) != 0) {  // the umask may have taken away the user's own rights
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

bool LogFile::Open(const std::string& path) {
  const int fd = CreateAfresh(path);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file_ != nullptr;
}

void LogFile::Line(std::string_view text) {
  std::FILE* out = file_ ? file_ : stderr;
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace vexakey::getweb