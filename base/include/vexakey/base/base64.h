// Standard base64 (RFC 4648, "=" padding, no line breaks), both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::base {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// The bytes of a text in the one spelling EncodeBase64 gives them: a length that is a
// multiple of 4, the alphabet only, "=" only as padding at the end and no stray bits in
// the last character. nullopt for anything else.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace vexakey::base
