// Bytes as lower-case hex text and back, for the challenge answer and sealed settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey {

std::string ToLowerHex(std::span<const std::uint8_t> bytes);
// nullopt for an odd length or a character that is not a lower-case hex digit.
std::optional<std::vector<std::uint8_t>> FromLowerHex(std::string_view text);

}  // namespace vexakey
