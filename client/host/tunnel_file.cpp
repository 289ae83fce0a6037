/*
 * Keeps a secret file private on disk through POSIX calls. Callers secure the folder first, then
 * write; the writer fills and syncs a temporary file, renames it over the target, and turns to the
 * wipe routine when a step fails.
 */
#include "tunnel_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace vexakey::host {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A return of 0 counts as failure, since retrying it could loop forever.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The rename is sure to outlast a crash only once the folder is synced too; failure is ignored
// because the file is already in place.
void SyncFolderOf(const std::filesystem::path& file) {
  const int fd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool EnsurePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat status {};
  // lstat does not follow a link, so S_ISDIR refuses one even when it points to a folder.
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return false;
  }
  // 0750 & 077 is 050, so such a folder gets narrowed.
  if ((status.st_mode & 077) == 0) return true;
  return ::chmod(folder.c_str(), 0700) == 0;
}

bool WritePrivateFile(const std::filesystem::path& file, std::string_view text) {
  // Staying in the target's folder keeps the rename within one file system, where it replaces the
  // file atomically.
  std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // 0600, made afresh
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temporary.c_str(), file.c_str()) == 0) {
    SyncFolderOf(file);
    return true;
  }
  WipeAndDeleteFile(temporary);
  return false;
}

bool WipeAndDeleteFile(const std::filesystem::path& file) {
  // There is no O_TRUNC because the zeros must go over the existing bytes, not follow their
  // release.
  const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      const std::vector<char> zeros(static_cast<std::size_t>(status.st_size), '\0');
      if (WriteAll(fd, zeros.data(), zeros.size())) ::fsync(fd);
    }
    ::close(fd);
  }
  // ENOENT is success, so callers may wipe a file that was never written.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return false;
  return true;
}

}  // namespace vexakey::host
