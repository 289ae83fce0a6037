// The tunnel's connection file: the one place the preshared key is written to. It lives
// in a folder only the user may enter (0700), is itself only the user's (0600), is
// written whole under a temporary name and renamed into place, and is overwritten with
// zeros before it is deleted.
#pragma once

#include <filesystem>
#include <string_view>

namespace vexakey::tunnel {

// Makes `folder` (and its parents) when missing. True when it is a real folder (not a
// link), owned by this user, that no one else may enter: a folder of ours with wider
// rights is narrowed to 0700, one of someone else is refused.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

// Writes `text` as `file` (0600) atomically; false, with no file and no temporary left,
// when that fails.
bool WritePrivateFile(const std::filesystem::path& file, std::string_view text);

// Overwrites the file's bytes with zeros, then deletes it. A link is deleted without
// following it. True when no file is left.
bool WipeAndDeleteFile(const std::filesystem::path& file);

}  // namespace vexakey::tunnel
