// RSA public keys arrive from callers as DER: any bytes must decode to a key of the
// accepted size or be refused, and an accepted key must encode back to a key that
// decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vexakey/tokenlib/rsa_public_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexakey::tokenlib::RsaPublicKey key;
  if (vexakey::tokenlib::DecodeRsaPublicKey({data, size}, key) != vexakey::tokenlib::DerResult::kOk) return 0;
  const auto der = vexakey::tokenlib::EncodeRsaPublicKey(key);
  vexakey::tokenlib::RsaPublicKey again;
  if (der.empty() || vexakey::tokenlib::DecodeRsaPublicKey(der, again) != vexakey::tokenlib::DerResult::kOk ||
      again.modulus != key.modulus || again.exponent != key.exponent) {
    std::abort();
  }
  const auto image = vexakey::tokenlib::PublicKeyFileImage(key);
  const auto back = vexakey::tokenlib::KeyFromPublicKeyFile(image);
  if (back.modulus != key.modulus || back.exponent != key.exponent) std::abort();
  return 0;
}
