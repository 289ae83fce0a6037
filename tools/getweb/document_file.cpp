#include "document_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "stop_signal.h"

namespace getweb {

namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

bool DocumentFile::RemoveOld(std::string& error) {
  std::error_code ec;
  std::filesystem::remove(target_, ec);
  if (ec) error = "cannot remove the old " + target_.string() + ": " + ec.message();
  return !ec;
}

bool DocumentFile::Begin(std::string& error) {
  Discard();
  std::string pattern = target_.string() + ".XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    error = "cannot create a file beside " + target_.string() + ": " + Reason(errno);
    return false;
  }
  temp_path_ = pattern;
  ArmTemporaryFile(temp_path_.c_str());
  return true;
}

bool DocumentFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool DocumentFile::Commit(std::string& error) {
  DisarmTemporaryFile();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed || std::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    error = "cannot save " + target_.string() + ": " + Reason(errno);
    Discard();
    return false;
  }
  temp_path_.clear();
  return true;
}

void DocumentFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  DisarmTemporaryFile();
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

}  // namespace getweb
