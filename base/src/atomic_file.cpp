#include "vexakey/base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "vexakey/base/file_io.h"

namespace vexakey::base {

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// Gives the finished temporary file the target's name: rename replaces whatever has the
// name (a link included, without following it); link never replaces anything.
bool Publish(const std::string& temporary, const std::filesystem::path& target, bool replace) {
  if (replace) return ::rename(temporary.c_str(), target.c_str()) == 0;
  const bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
  const int error = errno;
  ::unlink(temporary.c_str());
  errno = error;
  return linked;
}

void Discard(const std::string& temporary, bool secret) {
  const int error = errno;
  if (secret) {
    WipeAndRemoveFile(temporary);
  } else {
    ::unlink(temporary.c_str());
  }
  errno = error;
}

}  // namespace

int WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, const AtomicWrite& how) {
  const std::filesystem::path folder = FolderOf(target);
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkostemp makes a new file (O_CREAT | O_EXCL), 0600 until its mode is set.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  bool done = ::fchmod(fd, how.mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = done ? 0 : errno;
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && !Publish(temporary, target, how.replace)) {
    error = errno;
    // Publish has removed the temporary name already when it only linked.
    if (how.replace) Discard(temporary, how.secret);
    return error;
  }
  if (!done) {
    Discard(temporary, how.secret);
    return error;
  }
  SyncFolder(folder);
  return 0;
}

}  // namespace vexakey::base
