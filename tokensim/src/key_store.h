// Rules and look-ups of the key records, shared by WRITE KEY, the PIN commands and
// the image decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "vexakey/tokensim/token_image.h"

namespace vexakey::tokensim::keys {

enum class RecordProblem {
  kNone,
  kUnknownType,       // not a key type of this model
  kBadLength,         // value length does not suit the type
  kBadPinId,          // PIN keys are F1, F2 and F3 only
  kBadRetryCounter,   // more tries left than allowed
};

RecordProblem CheckRecord(const KeyRecord& key, int model);

std::uint8_t PinKeyType(int model);
std::size_t PinCodeLength(int model);

std::optional<std::size_t> FindKey(const TokenImage& image, std::uint8_t id, std::uint8_t type);
// The PIN key with this identifier, of the type this model uses.
std::optional<std::size_t> FindPinKey(const TokenImage& image, std::uint8_t id);

// Bytes the records take in the key file.
std::size_t StoredBytes(const std::vector<KeyRecord>& keys);

// Retry counter of a PIN key: high nibble tries allowed, low nibble tries left.
inline std::uint8_t TriesAllowed(const KeyRecord& pin) { return pin.attributes[kRetryCounterAttribute] >> 4; }
inline std::uint8_t TriesLeft(const KeyRecord& pin) { return pin.attributes[kRetryCounterAttribute] & 0x0F; }
void SetTriesLeft(KeyRecord& pin, std::uint8_t tries);

}  // namespace tokensim::keys