// The IPsec tool as a file in the working directory, for the moment of a policy change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace vexakey::tunnel {

inline constexpr std::string_view kToolFileName = "SetIPSec.exe";

// Writes `program` whole to `path` as a new file only the user may read, write and run
// (0700). Whatever was at `path` goes first; the new file is created afresh, never
// through a link someone left there. False, with no file left, when that fails.
bool WriteToolFile(const std::filesystem::path& path, std::span<const std::uint8_t> program);

}  // namespace vexakey::tunnel
