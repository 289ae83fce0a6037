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

#include "vexakey/base/atomic_file.h"
#include "vexakey/base/file_io.h"
#include "vexakey/platform/user_folders.h"

namespace vexakey::platform {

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

// Writes a fresh key without replacing a file of the name, so a key made by another
// process at the same time wins intact.
bool MakeKeyFile(const std::filesystem::path& path) {
  UserKey fresh;
  if (RAND_priv_bytes(fresh.data(), static_cast<int>(kUserKeyBytes)) != 1) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(fresh.data()), kUserKeyBytes);
  const int error = base::WriteFileAtomically(path, bytes, {.mode = 0600, .secret = true, .replace = false});
  return error == 0 || error == EEXIST;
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
    if (!MakeFolders(path.parent_path()) || !MakeKeyFile(path)) return ProtectStatus::kKeyUnavailable;
    fd = ::open(path.c_str(), kFlags);
  }
  if (fd < 0) return ProtectStatus::kKeyUnavailable;
  const bool loaded = IsPrivateKeyFile(fd) && base::ReadExactly(fd, {key->data(), kUserKeyBytes});
  ::close(fd);
  return loaded ? ProtectStatus::kOk : ProtectStatus::kKeyUnavailable;
}

}  // namespace vexakey::platform