// The group page's MAC octet edits and WINS byte edits. Each check walks its edits in
// the page's order, rewrites every valid text into its normal form and stops at the
// first invalid one, which the page then focuses with its text selected.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace vexakey::admin {

// MAC1's six octets, then MAC2's.
inline constexpr std::array<int, 12> kMacOctetEdits = {1071, 1075, 1027, 1078, 1080, 1082,
                                                       1072, 1076, 1077, 1079, 1081, 1083};
inline constexpr std::array<int, 4> kWinsEdits = {1098, 1099, 1100, 1101};
inline constexpr std::size_t kMacOctetLimit = 2;  // characters an edit takes
inline constexpr std::size_t kWinsByteLimit = 3;

// Octets are read as their leading hexadecimal digits: 1 to 255, or the texts "0",
// "00" and "" (which means 0), are valid and become two upper-case digits ("a" → "0A").
// Returns the index of the first invalid text; the texts before it are rewritten.
std::optional<std::size_t> CheckMacOctets(std::span<std::string> texts);

// Bytes are read as their leading decimal digits: 1 to 255, or "0", "00", "000" and "",
// are valid and become the number in decimal ("007" → "7", "" → "0").
std::optional<std::size_t> CheckWinsBytes(std::span<std::string> texts);

}  // namespace vexakey::admin
