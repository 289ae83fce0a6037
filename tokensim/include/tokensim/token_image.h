// The persistent contents of a simulated token: what survives removal and power loss.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tokensim/files.h"
#include "tokensim/keys.h"

namespace tokensim {

inline constexpr int kMinModel = 1;
inline constexpr int kMaxModel = 4;
inline constexpr std::size_t kSerialLength = 8;

using Serial = std::array<std::uint8_t, kSerialLength>;

struct TokenImage {
  int model = 2;
  Serial serial{};
  Bytes atr;
  // A T=0 chip announces response data with 61xx and hands it out on GET RESPONSE.
  bool answer61xx = false;

  // Once activated, the chip enforces the access conditions of its files and keys.
  bool activated = false;
  // The MF first, then the other directories, each after the directory that holds it.
  // Empty on a blank chip.
  std::vector<Directory> directories;
  // Kept in the MF's key file; gone with it.
  std::vector<KeyRecord> keys;

  bool operator==(const TokenImage&) const = default;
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
// Wraps record bytes in the file envelope (magic, version, length, checksum), so the
// fuzzer can reach the record decoder with bodies of its own.
Bytes SealImageBody(std::span<const std::uint8_t> body);
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes);

}  // namespace tokensim
