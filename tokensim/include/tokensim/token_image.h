// The persistent contents of a simulated token: what survives removal and power loss.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tokensim {

inline constexpr int kMinModel = 1;
inline constexpr int kMaxModel = 4;
inline constexpr std::size_t kSerialLength = 8;

using Bytes = std::vector<std::uint8_t>;
using Serial = std::array<std::uint8_t, kSerialLength>;

struct TokenImage {
  int model = 2;
  Serial serial{};
  Bytes atr;
  // A T=0 chip announces response data with 61xx and hands it out on GET RESPONSE.
  bool answer61xx = false;
};

// The answer-to-reset a chip of this model sends (model byte at position 4).
Bytes AtrForModel(int model);

// A chip straight from the factory: no file system, no keys.
TokenImage MakeBlankToken(int model, const Serial& serial, bool answer61xx);

struct DecodedImage {
  std::optional<TokenImage> image;
  std::string error;  // set when image is empty: why the bytes are not a usable token
};

Bytes EncodeImage(const TokenImage& image);
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes);

}  // namespace tokensim
