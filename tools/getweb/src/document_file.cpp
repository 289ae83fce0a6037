#include "document_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "stop_signal.h"
#include "vexakey/base/file_io.h"

namespace vexakey::getweb {

namespace {

std::string Reason(int error) { return std::strerror(error); }

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

bool DocumentFile::RemoveOld(std::string& error) {
  std::error_code ec;
  std::filesystem::remove(target_, ec);
  if (ec) error = "cannot remove the old " + target_.string() + ": " + ec.message();
  return !ec;
}

bool DocumentFile::Begin(std::string& error) {
  Discard();
  // A file without a name in the target's folder: a getweb ended by SIGKILL, which no
  // handler sees, leaves nothing behind, least of all half a reply with a key in it.
  fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
  // A file system without unnamed files: a named one, which the stop handler removes.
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
  return base::WriteAll(fd_, std::string_view(data, size));
}

bool DocumentFile::Commit(std::string& error) {
  if (temp_path_.empty()) return CommitUnnamed(error);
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

bool DocumentFile::CommitUnnamed(std::string& error) {
  // The complete body gets its name only now. A reply another run saved meanwhile gives
  // way, as it would to a rename.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == EEXIST && ::unlink(target_.c_str()) == 0) {
    linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW);
  }
  const int link_error = errno;
  const bool closed = ::close(fd_) == 0;
  const int close_error = errno;
  fd_ = -1;
  if (linked == 0 && closed) return true;
  if (linked == 0) ::unlink(target_.c_str());  // its bytes may not all have reached it
  error = "cannot save " + target_.string() + ": " + Reason(linked != 0 ? link_error : close_error);
  return false;
}

void DocumentFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  DisarmTemporaryFile();
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

}  // namespace vexakey::getweb