// Mounts over the client's folders, for tests in a process that has entered its private
// mount namespace (private_mounts.h): a folder made read-only, or full.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// Every file below `root` with its bytes.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root);

// The mounts made, undone when the object goes.
class FolderMounts {
 public:
  FolderMounts() = default;
  FolderMounts(const FolderMounts&) = delete;
  FolderMounts& operator=(const FolderMounts&) = delete;
  ~FolderMounts();

  // The folder as it is, but read-only (for root too). "" when done, else why not.
  std::string ReadOnly(const std::filesystem::path& folder);

  // The folder with what it holds, on a file system with no byte left: a small tmpfs
  // (0700) that a filler file takes up. "" when done, else why not.
  std::string Full(const std::filesystem::path& folder);

 private:
  std::vector<std::filesystem::path> points_;
};

}  // namespace e2e
