// The loops every file write and read needs: short writes and EINTR handled once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace vexakey::base {

// Writes all of `bytes` to `fd`; false with errno set when a write fails.
bool WriteAll(int fd, std::string_view bytes);
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);

// Fills `bytes` from `fd`; false at an early end of file or a failed read.
bool ReadExactly(int fd, std::span<std::uint8_t> bytes);

// Makes the folder's entries durable (a file renamed or linked into it). Best effort.
void SyncFolder(const std::filesystem::path& folder);

// Overwrites a regular file's bytes with zeros, then removes it; a link is removed, never
// followed. False only when the name stays.
bool WipeAndRemoveFile(const std::filesystem::path& file);

}  // namespace vexakey::base
