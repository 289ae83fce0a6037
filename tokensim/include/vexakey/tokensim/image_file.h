// A token image on disk. Writers take an exclusive lock on "<image>.lock" and replace
// the file by rename, so readers always see a whole image and two processes never
// lose each other's changes.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "vexakey/tokensim/token_image.h"

namespace vexakey::tokensim {

class ImageFile {
 public:
  explicit ImageFile(std::filesystem::path path);
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes a new image; refuses to replace an existing file. Returns an error text or "".
  std::string Create(const TokenImage& image);

  // The current image, re-read only when the file changed since the last call.
  // Returns nullptr and sets error when the file is missing, unreadable or damaged.
  const TokenImage* Current(std::string& error);

  // Runs change() on the current image under the write lock. When it returns true the
  // image is written back; when it returns false nothing is written. Returns an error or "".
  std::string Update(const std::function<bool(TokenImage&)>& change);

 private:
  struct Identity {
    long long inode = -1, size = -1, mtime_ns = -1, ctime_ns = -1;
    bool operator==(const Identity&) const = default;
  };
  std::optional<Identity> Stat() const;
  std::string Reload(const Identity& identity);
  std::string WriteAtomically(const TokenImage& image);
  std::string Lock();
  void Unlock();

  std::filesystem::path path_;
  int lock_fd_ = -1;
  std::optional<TokenImage> cached_;
  Identity cached_identity_;
};

// Reads a whole file with a size cap; nullopt when it cannot be read or is larger.
std::optional<Bytes> ReadFileCapped(const std::filesystem::path& path, std::size_t cap);

}  // namespace vexakey::tokensim