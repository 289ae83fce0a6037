#include "vexakey/tokensim/image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vexakey/base/atomic_file.h"

namespace vexakey::tokensim {

namespace {

// Far above any image a chip could hold; protects the reader from a foreign huge file.
constexpr std::size_t kMaxImageBytes = 4 * 1024 * 1024;

std::string SystemError(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::optional<Bytes> ReadFileCapped(const std::filesystem::path& path, std::size_t cap) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Bytes bytes;
  std::uint8_t chunk[8192];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > cap) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

ImageFile::ImageFile(std::filesystem::path path) : path_(std::move(path)) {}

ImageFile::~ImageFile() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::optional<ImageFile::Identity> ImageFile::Stat() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
  return Identity{static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
                  st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                  st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

std::string ImageFile::Reload(const Identity& identity) {
  cached_.reset();
  auto bytes = ReadFileCapped(path_, kMaxImageBytes);
  if (!bytes) return "cannot read token image " + path_.string() + " (missing, unreadable or too large)";
  DecodedImage decoded = DecodeImage(*bytes);
  if (!decoded.image) return decoded.error + ": " + path_.string();
  cached_ = std::move(decoded.image);
  cached_identity_ = identity;
  return {};
}

const TokenImage* ImageFile::Current(std::string& error) {
  const auto identity = Stat();
  if (!identity) {
    cached_.reset();
    error = SystemError("cannot open token image", path_);
    return nullptr;
  }
  if (!cached_ || !(*identity == cached_identity_)) {
    error = Reload(*identity);
    if (!error.empty()) return nullptr;
  }
  return &*cached_;
}

std::string ImageFile::Lock() {
  if (lock_fd_ < 0) {
    const std::string lock_path = path_.string() + ".lock";
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) return SystemError("cannot open lock file for", path_);
  }
  while (::flock(lock_fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return SystemError("cannot lock token image", path_);
  }
  return {};
}

void ImageFile::Unlock() { ::flock(lock_fd_, LOCK_UN); }

std::string ImageFile::WriteAtomically(const TokenImage& image) {
  const Bytes bytes = EncodeImage(image);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const int error = base::WriteFileAtomically(path_, text, {.mode = 0600}); error != 0) {
    return "cannot write token image " + path_.string() + ": " + std::strerror(error);
  }
  return {};
}

std::string ImageFile::Create(const TokenImage& image) {
  if (std::string error = Lock(); !error.empty()) return error;
  std::string error;
  if (Stat()) {
    error = "token image already exists: " + path_.string();
  } else {
    error = WriteAtomically(image);
  }
  Unlock();
  return error;
}

std::string ImageFile::Update(const std::function<bool(TokenImage&)>& change) {
  if (std::string error = Lock(); !error.empty()) return error;
  std::string error;
  if (Current(error) != nullptr && change(*cached_)) {
    error = WriteAtomically(*cached_);
    // Re-read on the next access: after a failed write the cache no longer matches the
    // file; after a good one the new identity is taken from the file itself.
    if (error.empty()) {
      if (auto identity = Stat()) cached_identity_ = *identity;
    } else {
      cached_.reset();
    }
  }
  Unlock();
  return error;
}

}  // namespace vexakey::tokensim