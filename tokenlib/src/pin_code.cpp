#include "pin_code.h"

#include <openssl/evp.h>

#include <cstring>

namespace vexakey::tokenlib {

namespace {
bool BothNibblesDecimal(std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; }
}  // namespace

std::size_t PinCodeLength(TokenModel model) { return model == UT_MODEL_1 ? 8 : 6; }

bool PinLengthValid(const char* pin) {
  // Stops after 17 characters, enough to know the PIN is too long.
  const std::size_t length = ::strnlen(pin, kMaxPinLength + 1);
  return length >= 1 && length <= kMaxPinLength;
}

UT_STATUS DerivePinCode(const char* pin, std::size_t length, PinCode& code) {
  if (!pin || !PinLengthValid(pin) || length > kMaxPinCode) return UT_ERR_PIN_LENGTH;
  constexpr std::size_t kDigestLength = 16;
  Secret<kDigestLength> digest;
  if (!EVP_Digest(pin, std::strlen(pin), digest.data(), nullptr, EVP_md5(), nullptr)) return UT_ERR_NO_MEMORY;
  std::size_t filled = 0;
  // Roughly 39% of bytes qualify, so the chain ends after a few rounds.
  for (;;) {
    for (std::size_t i = 0; i < kDigestLength && filled < length; ++i) {
      // 0x39 is kept; 0x3A and 0xA3 are skipped.
      if (BothNibblesDecimal(digest.data()[i])) code.data()[filled++] = digest.data()[i];
    }
    if (filled == length) break;
    Secret<kDigestLength> next;
    // The next round hashes all 16 bytes, used ones included.
    if (!EVP_Digest(digest.data(), kDigestLength, next.data(), nullptr, EVP_md5(), nullptr)) return UT_ERR_NO_MEMORY;
    std::memcpy(digest.data(), next.data(), kDigestLength);
  }
  code.resize(length);
  return UT_OK;
}

}  // namespace vexakey::tokenlib