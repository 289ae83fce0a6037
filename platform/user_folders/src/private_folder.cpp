#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vexakey/platform/user_folders.h"

namespace vexakey::platform {

namespace {

constexpr mode_t kPrivateMode = 0700;

FolderRefusal Check(const std::filesystem::path& folder) {
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) return FolderRefusal::kCannotMake;
  if (S_ISLNK(status.st_mode)) return FolderRefusal::kLink;
  if (!S_ISDIR(status.st_mode)) return FolderRefusal::kNotFolder;
  if (status.st_uid != ::geteuid()) return FolderRefusal::kNotOurs;
  if ((status.st_mode & 07777) != kPrivateMode) return FolderRefusal::kNotPrivate;
  return FolderRefusal::kNone;
}

}  // namespace

bool MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), kPrivateMode) != 0 && errno != EEXIST) return false;
  }
  struct stat status {};
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FolderRefusal MakePrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return FolderRefusal::kNoPlace;
  if (folder.has_parent_path() && !MakeFolders(folder.parent_path())) return FolderRefusal::kCannotMake;
  // mkdir applies the umask: a folder made here is set to 0700 exactly, before it is checked.
  if (::mkdir(folder.c_str(), kPrivateMode) == 0) ::chmod(folder.c_str(), kPrivateMode);
  return Check(folder);
}

std::string_view RefusalReason(FolderRefusal refusal) {
  switch (refusal) {
    case FolderRefusal::kNone:
      return "it is ready";
    case FolderRefusal::kNoPlace:
      return "neither XDG_RUNTIME_DIR nor HOME names a folder for it";
    case FolderRefusal::kCannotMake:
      return "it could not be made";
    case FolderRefusal::kLink:
      return "it is a symbolic link, not a folder";
    case FolderRefusal::kNotFolder:
      return "it is not a folder";
    case FolderRefusal::kNotOurs:
      return "it belongs to another user";
    case FolderRefusal::kNotPrivate:
      return "others may use it (its mode must be 0700)";
  }
  return "it cannot be used";
}

}  // namespace vexakey::platform