// Hex digits for bytes, both ways. Writers append into the caller's buffer, so a caller
// holding a key can reserve one buffer and leave no stray copy behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::base {

enum class HexCase { kLower, kUpper };

// A text's bytes as the byte span the hex functions take.
inline std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

char HexDigit(unsigned value, HexCase letters);
// 0 to 15, or -1 for a character that is not a hex digit (either case).
int HexDigitValue(char c);

void AppendHex(std::string& out, std::span<const std::uint8_t> bytes, HexCase letters,
               std::string_view separator = {});
std::string Hex(std::span<const std::uint8_t> bytes, HexCase letters, std::string_view separator = {});

// nullopt for an odd length or a character that is not a hex digit; `only` limits the
// letters to one case.
std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text, std::optional<HexCase> only = {});

}  // namespace vexakey::base
