// The persistent contents of a simulated token: what survives removal and power loss.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vexakey/tokensim/files.h"
#include "vexakey/tokensim/keys.h"

namespace vexakey::tokensim {

inline constexpr int kMinModel = 1;
inline constexpr int kMaxModel = 4;
inline constexpr std::size_t kSerialLength = 8;

using Serial = std::array<std::uint8_t, kSerialLength>;

// Bits of the block-cipher capability byte (GET DATA tag 0x0E).
inline constexpr std::uint8_t kOffersSsf33 = 0x01;
inline constexpr std::uint8_t kOffersScb2 = 0x02;
inline constexpr std::size_t kSsf33KeyLength = 16;
inline constexpr std::size_t kScb2KeyLength = 32;

struct TokenImage {
  int model = 2;
  Serial serial{};
  Bytes atr;
  // A T=0 chip announces response data with 61xx and hands it out on GET RESPONSE.
  bool answer61xx = false;
  // Model 4 only: the chip also takes extended commands on a HID device of its own.
  bool hid_channel = false;
  // Models 3 and 4 only: the kOffers... bits of the block ciphers the chip runs.
  std::optional<std::uint8_t> cipher_capability;

  // Once activated, the chip enforces the access conditions of its files and keys.
  bool activated = false;
  // The MF first, then the other directories, each after the directory that holds it.
  // Empty on a blank chip.
  std::vector<Directory> directories;
  // Kept in the MF's key file; gone with it.
  std::vector<KeyRecord> keys;
  // The "current" block-cipher keys (key id 0): generated, loaded or imported last, empty
  // when cleared. Secret. They belong to the chip, not to a connection, so the HID
  // channel sees what a command APDU put there.
  Bytes ssf33_current_key;  // kSsf33KeyLength bytes or empty
  Bytes scb2_current_key;   // kScb2KeyLength bytes or empty

  bool operator==(const TokenImage&) const = default;
};

// The answer-to-reset a chip of this model sends (model byte at position 4).
Bytes AtrForModel(int model);

// A chip straight from the factory: no file system, no keys. Models 3 and 4 offer both
// block ciphers; model 4 offers the HID channel.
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

}  // namespace vexakey::tokensim