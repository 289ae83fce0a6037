#include "hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "vexakey/base/atomic_file.h"
#include "vexakey/platform/user_folders.h"

namespace vexakey::platform {

namespace {

RegStatus StatusOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    default: return kErrorRegistryIoFailed;
  }
}

// Holds an exclusive flock() on the lock file beside a hive for its lifetime. The lock
// file is never removed: a second file of the same name would be a second lock.
class WriterLock {
 public:
  WriterLock(const std::filesystem::path& path, mode_t mode) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  bool held() const { return fd_ >= 0; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Reads at most one byte more than a hive may have, so an oversized file shows as such
// without being read whole.
bool ReadCapped(int fd, std::string* text) {
  text->clear();
  char chunk[8192];
  while (text->size() <= kMaxHiveFileBytes) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text->append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Renames without replacing anything, so an older damaged file is never lost.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: we hold the writers' lock, so only a stranger races.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

HiveFile::HiveFile(std::filesystem::path path, mode_t mode, const RegistryLog& log)
    : path_(std::move(path)), mode_(mode), log_(log) {}

void HiveFile::Log(const std::string& line) const {
  if (log_) log_(line);
}

HiveFile::Outcome HiveFile::ReadOnce(Hive* hive, RegStatus* status, std::string* damage) const {
  if (path_.empty()) {
    *status = kErrorRegistryIoFailed;
    return Outcome::kFailed;
  }
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {  // no file yet: an empty hive
      *hive = Hive();
      return Outcome::kRead;
    }
    *status = StatusOfErrno(errno);
    return Outcome::kFailed;
  }
  struct stat file_status {};
  std::string text;
  const bool regular = ::fstat(fd, &file_status) == 0 && S_ISREG(file_status.st_mode);
  const bool read = regular && ReadCapped(fd, &text);
  const int read_error = errno;
  ::close(fd);
  if (!regular) {
    *damage = "not a regular file";
    return Outcome::kDamaged;
  }
  if (!read) {
    *status = StatusOfErrno(read_error);
    return Outcome::kFailed;
  }
  DecodedHive decoded = DecodeHive(text);
  if (!decoded.hive) {
    *damage = decoded.error;
    return Outcome::kDamaged;
  }
  *hive = std::move(*decoded.hive);
  return Outcome::kRead;
}

void HiveFile::SetAside(const std::string& damage) const {
  const std::string stamp = UtcStamp();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string aside = path_.string() + ".damaged-" + stamp;
    if (attempt > 0) aside += "-" + std::to_string(attempt);
    if (RenameNoReplace(path_, aside)) {
      Log("registry: hive file " + path_.string() + " is damaged (" + damage + "); kept as " + aside +
          ", the hive reads as empty");
      return;
    }
    if (errno != EEXIST) break;
  }
  Log("registry: hive file " + path_.string() + " is damaged (" + damage + ") and could not be kept aside (" +
      std::strerror(errno) + "); the hive reads as empty");
}

RegStatus HiveFile::Read(Hive* hive) const {
  RegStatus status = kErrorSuccess;
  std::string damage;
  switch (ReadOnce(hive, &status, &damage)) {
    case Outcome::kRead: return kErrorSuccess;
    case Outcome::kFailed: return status;
    case Outcome::kDamaged: break;
  }
  // A writer may have replaced the file meanwhile: look again under the lock, and set
  // the file aside only if it is still damaged.
  const RegStatus locked = Update([&](Hive& current, bool* changed) {
    *hive = current;
    *changed = false;
    return kErrorSuccess;
  });
  if (locked != kErrorSuccess) {
    Log("registry: hive file " + path_.string() + " is damaged (" + damage + "); the hive reads as empty");
    *hive = Hive();
  }
  return kErrorSuccess;
}

RegStatus HiveFile::Update(const Change& change) const {
  if (path_.empty()) return kErrorRegistryIoFailed;
  if (!MakeFolders(path_.parent_path())) return StatusOfErrno(errno);
  const WriterLock lock(path_.string() + ".lock", mode_);
  if (!lock.held()) return StatusOfErrno(lock.error());

  Hive hive;
  RegStatus status = kErrorSuccess;
  std::string damage;
  switch (ReadOnce(&hive, &status, &damage)) {
    case Outcome::kRead: break;
    case Outcome::kFailed: return status;
    case Outcome::kDamaged:
      SetAside(damage);
      hive = Hive();
      break;
  }
  bool changed = false;
  status = change(hive, &changed);
  if (status != kErrorSuccess || !changed) return status;
  return Write(hive);
}

RegStatus HiveFile::Write(const Hive& hive) const {
  // A hive over the limits would be refused when read back; refuse it now instead.
  if (hive.KeyCount() > kMaxHiveKeys) return kErrorNotEnoughQuota;
  const std::string text = EncodeHive(hive);
  if (text.size() > kMaxHiveFileBytes) return kErrorNotEnoughQuota;
  if (const int error = base::WriteFileAtomically(path_, text, {.mode = mode_}); error != 0) {
    Log("registry: cannot write hive file " + path_.string() + ": " + std::strerror(error));
    return StatusOfErrno(error);
  }
  return kErrorSuccess;
}

}  // namespace vexakey::platform