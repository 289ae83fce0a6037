// The listings system commands write into the working directory ("route.txt",
// "wins.txt"): read whole and deleted after use.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexakey::host {

// A listing larger than this is read only this far: the ones we read are a few
// kilobytes, and a runaway command must not make the client hold more.
inline constexpr std::size_t kMaxListingSize = 256 * 1024;

// The file's text, or nothing when it cannot be opened. `directory` empty: the current one.
std::optional<std::string> ReadListingFile(const std::filesystem::path& directory, std::string_view name);

// As ReadListingFile, and the file is deleted once read.
std::optional<std::string> TakeListingFile(const std::filesystem::path& directory, std::string_view name);

// Deletes a listing; no error when it is not there.
void DeleteListingFile(const std::filesystem::path& directory, std::string_view name);

}  // namespace vexakey::host
