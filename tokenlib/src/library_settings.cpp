#include "library_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vexakey/base/hex.h"

namespace vexakey::tokenlib {

namespace {
// The chips are personalised with this CREATE MF MAC key at the factory.
constexpr MacKey kDefaultMfMacKey = {0x4D, 0x46, 0x2D, 0x4B, 0x45, 0x59, 0x2D, 0x31};
constexpr const char* kDefaultReservePin = "902817";

}  // namespace

MacKey MfMacKey() {
  const char* text = std::getenv("UTAPI_MF_MAC_KEY");
  if (!text || std::strlen(text) != 2 * kDefaultMfMacKey.size()) return kDefaultMfMacKey;
  const auto bytes = base::DecodeHex(text);
  if (!bytes) return kDefaultMfMacKey;
  MacKey key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

std::string ReservePin() {
  const char* text = std::getenv("UTAPI_RESERVE_PIN");
  if (!text) return kDefaultReservePin;
  const std::size_t length = std::strlen(text);
  // An empty or 17-character value gives the default; nothing is truncated.
  return length >= 1 && length <= 16 ? std::string(text) : std::string(kDefaultReservePin);
}

}  // namespace vexakey::tokenlib