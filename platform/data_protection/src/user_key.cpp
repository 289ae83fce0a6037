#include "user_key.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

constexpr const char* kKeyFileName = "user.key";

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::filesystem::path KeyDirectory() {
  if (const char* dir = std::getenv("VEXAKEY_DATA_PROTECTION_DIR"); dir && *dir) return dir;
  // XDG base directories must be absolute; a relative value is ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    return std::filesystem::path(data) / "vexakey";
  }
  const std::filesystem::path home = HomeDirectory();
  if (home.empty()) return {};
  return home / ".local" / "share" / "vexakey";
}

// Makes every missing directory of `dir` private to the user.
bool MakePrivateDirectories(const std::filesystem::path& dir) {
  std::filesystem::path partial;
  for (const auto& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat status {};
  return ::stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadExactly(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes a fresh key to a temporary file and links it into place. link() never replaces
// an existing file, so a key made by another process at the same time wins intact.
bool MakeKeyFile(const std::filesystem::path& path) {
  UserKey fresh;
  if (RAND_priv_bytes(fresh.data(), static_cast<int>(kUserKeyBytes)) != 1) return false;
  std::string temp = path.string() + ".new-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written =
      ::fchmod(fd, 0600) == 0 && WriteAll(fd, fresh.data(), kUserKeyBytes) && ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temp.c_str());
  if (linked) SyncDirectory(path.parent_path());
  return linked;
}

// A key file is usable only when it is this user's own regular file of the right size
// that no one else may read or replace.
bool IsPrivateKeyFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 077) == 0 && status.st_size == static_cast<off_t>(kUserKeyBytes);
}

}  // namespace

UserKey::~UserKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

std::filesystem::path UserKeyPath() {
  const std::filesystem::path dir = KeyDirectory();
  return dir.empty() ? dir : dir / kKeyFileName;
}

ProtectStatus LoadUserKey(UserKey* key) {
  const std::filesystem::path path = UserKeyPath();
  if (path.empty()) return ProtectStatus::kKeyUnavailable;
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    if (!MakePrivateDirectories(path.parent_path()) || !MakeKeyFile(path)) return ProtectStatus::kKeyUnavailable;
    fd = ::open(path.c_str(), kFlags);
  }
  if (fd < 0) return ProtectStatus::kKeyUnavailable;
  const bool loaded = IsPrivateKeyFile(fd) && ReadExactly(fd, key->data(), kUserKeyBytes);
  ::close(fd);
  return loaded ? ProtectStatus::kOk : ProtectStatus::kKeyUnavailable;
}

}  // namespace platform
