// The user's own folders, where the programs keep what they write: their base directory
// may be read-only and shared by several users, so nothing goes beside them. The folders
// follow the XDG base directory rules; a variable that is unset, empty or not an
// absolute path counts as unset, and the fallback is below $HOME. Each value is read
// from the environment at the moment of asking; nothing is made here.
#pragma once

#include <filesystem>
#include <string_view>

namespace vexakey::platform {

// $HOME when it is an absolute path; empty otherwise.
std::filesystem::path HomeFolder();

// The user's private runtime folder of this system: $XDG_RUNTIME_DIR/vexakey, else
// ~/.cache/vexakey/run. Empty without either.
std::filesystem::path RuntimeFolder();

// The user's state folder of this system (the log): $XDG_STATE_HOME/vexakey, else
// ~/.local/state/vexakey. Empty without either.
std::filesystem::path StateFolder();

// Why a folder cannot serve as a private one.
enum class FolderRefusal {
  kNone,        // ready: a real folder of this user that no one else may enter
  kNoPlace,     // no folder was named (no runtime folder and no home)
  kCannotMake,  // it, or a folder above it, could not be made
  kLink,        // it is a symbolic link
  kNotFolder,   // something other than a folder is there
  kNotOurs,     // it belongs to another user
  kNotPrivate,  // others may read, write or enter it (its mode is not 0700)
};

// Makes `folder` (0700) when it is missing, and the missing folders above it (0700 as
// well); an existing folder is checked, never changed. kNone when it is ready.
FolderRefusal MakePrivateFolder(const std::filesystem::path& folder);

// Makes the missing folders of `folder`, each 0700; an existing one is left as it is.
// True when `folder` is a folder then.
bool MakeFolders(const std::filesystem::path& folder);

// The refusal in English words, to follow "cannot use <folder>: ".
std::string_view RefusalReason(FolderRefusal refusal);

}  // namespace vexakey::platform