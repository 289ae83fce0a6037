/*
 * Reads both settings from the environment anew on each call and silently uses the built-in
 * default when a value is unset or malformed.
 */
#include "library_settings.h"

#include <cstdlib>
#include <cstring>

#include "hex.h"

namespace utapi {

namespace {
// The chips are personalised with this CREATE MF MAC key at the factory.
constexpr MacKey kDefaultMfMacKey = {0x4D, 0x46, 0x2D, 0x4B, 0x45, 0x59, 0x2D, 0x31};
constexpr const char* kDefaultReservePin = "902817";

}  // namespace

MacKey MfMacKey() {
  const char* text = std::getenv("UTAPI_MF_MAC_KEY");
  if (!text || std::strlen(text) != 2 * kDefaultMfMacKey.size()) return kDefaultMfMacKey;
  MacKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]), low = HexDigitValue(text[2 * i + 1]);
    // One bad digit discards the whole key, so parsed and default bytes never mix.
    if (high < 0 || low < 0) return kDefaultMfMacKey;
    // 'A' and '7' give 10 * 16 + 7 = 0xA7.
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

std::string ReservePin() {
  const char* text = std::getenv("UTAPI_RESERVE_PIN");
  if (!text) return kDefaultReservePin;
  const std::size_t length = std::strlen(text);
  // An empty or 17-character value gives the default; nothing is truncated.
  return length >= 1 && length <= 16 ? std::string(text) : std::string(kDefaultReservePin);
}

}  // namespace utapi
