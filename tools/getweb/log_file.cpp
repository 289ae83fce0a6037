#include "log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace getweb {

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

bool LogFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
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

}  // namespace getweb
