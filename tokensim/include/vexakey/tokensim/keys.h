// Key records as WRITE KEY stores them: PIN keys, DES keys and block-cipher keys.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vexakey::tokensim {

inline constexpr std::uint8_t kOfficerPinId = 0xF1;
inline constexpr std::uint8_t kUserPinId = 0xF2;
inline constexpr std::uint8_t kReservePinId = 0xF3;

enum KeyType : std::uint8_t {
  kKeyDes = 0x0C,          // 8 bytes single DES, 16 bytes two-key triple DES
  kKeyBlockCipher = 0x13,  // 16 bytes
  kKeyBlockCipherA = 0x14,  // 16 bytes, first half of a 32-byte key
  kKeyBlockCipherB = 0x15,  // 16 bytes, second half
  kKeyPin = 0x8A,          // models 2 to 4: 6-byte code
  kKeyPinModel1 = 0x9A,    // model 1: 8-byte code
};

inline constexpr std::size_t kMaxKeyValueLength = 16;
inline constexpr std::size_t kKeyRecordHeaderLength = 6;  // id, type, four attribute bytes

// Attribute byte positions. For PIN keys the second byte is the retry counter: high
// nibble the tries allowed, low nibble the tries left. For every key the fourth byte is
// the condition for replacing it on an activated chip.
inline constexpr std::size_t kRetryCounterAttribute = 1;
inline constexpr std::size_t kUseConditionAttribute = 2;
inline constexpr std::size_t kChangeConditionAttribute = 3;

struct KeyRecord {
  std::uint8_t id = 0;
  std::uint8_t type = 0;
  std::array<std::uint8_t, 4> attributes{};
  std::vector<std::uint8_t> value;  // secret: never logged or shown

  bool operator==(const KeyRecord&) const = default;
};

}  // namespace vexakey::tokensim