/*
 * Alters folders for a test by mounting over them. ReadOnly binds a folder onto itself and
 * remounts it read-only; Full covers it with a tmpfs holding a copy of its contents and a filler
 * file. Both record the mount point right after the first mount succeeds, so the destructor also
 * undoes a mount whose later steps failed.
 */
#include "folder_mounts.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "file_facts.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string Failed(const char* what, const fs::path& folder) {
  return std::string(what) + " " + folder.string() + ": " + std::strerror(errno);
}

}  // namespace

// Every file below `root` with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file()) files[it->path().string()] = test_support::FileText(it->path());
  }
  return files;
}

FolderMounts::~FolderMounts() {
  // Newest first, so a mount stacked on another comes off before the one under it.
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
}

std::string FolderMounts::ReadOnly(const fs::path& folder) {
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return Failed("bind", folder);
  points_.push_back(folder);
  // The kernel ignores MS_RDONLY on the first bind call, so it takes a second, remounting call.
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return Failed("remount read-only", folder);
  }
  return {};
}

std::string FolderMounts::Full(const fs::path& folder) {
  const fs::path staging = folder.parent_path() / (folder.filename().string() + ".staging");
  fs::copy(folder, staging, fs::copy_options::recursive);
  std::uintmax_t bytes = 0;
  // Each file counts 4096 bytes extra, which covers rounding up to a 4 KiB page, and 1 MiB is
  // spare: one 10-byte file gives 4106 + 1048576 = 1052682.
  for (const auto& [path, text] : FilesBelow(staging)) bytes += text.size() + 4096;
  const std::string options = "size=" + std::to_string(bytes + (1 << 20)) + ",mode=0700";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return Failed("tmpfs", folder);
  points_.push_back(folder);
  fs::copy(staging, folder, fs::copy_options::recursive);
  fs::remove_all(staging);
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Failed("filler", folder);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // Taken before the next loop, whose failing write sets errno again.
  const bool full = errno == ENOSPC;
  while (::write(fd, block.data(), 1) > 0) {  // the last partial block too
  }
  ::close(fd);
  return full ? "" : Failed("filling", folder);
}

}  // namespace e2e
