#include "vexakey/platform/instance_lock.h"
#include "vexakey/base/hex.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace vexakey::platform {

namespace {

// The file name carries no trace of the name's characters (backslashes, braces).
std::string NameHash(std::string_view name) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(name.data(), name.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "unnamed";
  return base::Hex({digest, std::min(length, 16u)}, base::HexCase::kLower);
}

// Opens the lock file for reading, creating it when missing. An existing file is opened
// without O_CREAT, because in a sticky directory such as /tmp the kernel may refuse
// O_CREAT on another user's file; flock() needs no write access.
int OpenLockFile(const std::filesystem::path& path) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(path.c_str(), kFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::fchmod(fd, 0644);  // other users must be able to open it, whatever our umask
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool IsRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::filesystem::path InstanceLock::LockFilePath(std::string_view name) {
  const char* dir = std::getenv("VEXAKEY_INSTANCE_LOCK_DIR");
  const std::filesystem::path base = dir && *dir ? dir : "/tmp";
  return base / ("vexakey-" + NameHash(name) + ".lock");
}

InstanceLock::InstanceLock(std::string_view name) {
  const int fd = OpenLockFile(LockFilePath(name));
  if (fd < 0) return;
  if (!IsRegularFile(fd)) {
    ::close(fd);
    return;
  }
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    creation_ = errno == EWOULDBLOCK ? kAlreadyExists : kAccessDenied;
    ::close(fd);
    return;
  }
  fd_ = fd;
  creation_ = kCreated;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vexakey::platform