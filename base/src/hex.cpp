#include "vexakey/base/hex.h"

#include <openssl/crypto.h>

namespace vexakey::base {

char HexDigit(unsigned value, HexCase letters) {
  return (letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0x0F];
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHex(std::string& out, std::span<const std::uint8_t> bytes, HexCase letters, std::string_view separator) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += separator;
    out += HexDigit(bytes[i] >> 4, letters);
    out += HexDigit(bytes[i], letters);
  }
}

std::string Hex(std::span<const std::uint8_t> bytes, HexCase letters, std::string_view separator) {
  std::string text;
  if (!bytes.empty()) text.reserve(bytes.size() * 2 + (bytes.size() - 1) * separator.size());
  AppendHex(text, bytes, letters, separator);
  return text;
}

namespace {

bool InCase(char c, std::optional<HexCase> only) {
  if (!only) return true;
  const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return !letter || (*only == HexCase::kLower) == (c >= 'a');
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text, std::optional<HexCase> only) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigitValue(text[i]), low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0 || !InCase(text[i], only) || !InCase(text[i + 1], only)) {
      OPENSSL_cleanse(bytes.data(), bytes.size());  // the text may be a key
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace vexakey::base
