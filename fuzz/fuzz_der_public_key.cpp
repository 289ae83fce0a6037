// RSA public keys arrive from callers as DER: any bytes must decode to a key of the
// accepted size or be refused, and an accepted key must encode back to a key that
// decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vexakey/tokenlib/rsa_public_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  utapi::RsaPublicKey key;
  if (utapi::DecodeRsaPublicKey({data, size}, key) != utapi::DerResult::kOk) return 0;
  const auto der = utapi::EncodeRsaPublicKey(key);
  utapi::RsaPublicKey again;
  if (der.empty() || utapi::DecodeRsaPublicKey(der, again) != utapi::DerResult::kOk ||
      again.modulus != key.modulus || again.exponent != key.exponent) {
    std::abort();
  }
  const auto image = utapi::PublicKeyFileImage(key);
  const auto back = utapi::KeyFromPublicKeyFile(image);
  if (back.modulus != key.modulus || back.exponent != key.exponent) std::abort();
  return 0;
}
