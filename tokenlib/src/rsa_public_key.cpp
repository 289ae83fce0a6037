#include "vexakey/tokenlib/rsa_public_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace vexakey::tokenlib {

namespace {

// One deleter serves every OpenSSL type used here: the pointer's type picks the matching free
// function, so each early return releases what was built so far.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
  void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// The public-key file: fixed tags around the modulus and the exponent.
constexpr std::uint8_t kFileHead[] = {0xC1, 0x06, 0xC0, 0x08, 0x13, 0x00, 0x00, 0x02, 0xC1, 0x81, 0x00};
constexpr std::uint8_t kExponentTag[] = {0xC1, 0x05, 0x00};
constexpr std::size_t kModulusAt = sizeof kFileHead;                      // 11
// 11 + 128 + 3 = 142; the 4 exponent bytes then end the file at 146.
constexpr std::size_t kExponentAt = kModulusAt + kRsaBlock + sizeof kExponentTag;  // 142

// OpenSSL allocates the number because value starts as null, so the caller owns it. On failure
// value stays null and the empty pointer is the only sign.
Owned<BIGNUM> Param(const EVP_PKEY* key, const char* name) {
  BIGNUM* value = nullptr;
  EVP_PKEY_get_bn_param(key, name, &value);
  return Owned<BIGNUM>(value);
}

}  // namespace

DerResult DecodeRsaPublicKey(std::span<const std::uint8_t> der, RsaPublicKey& key) {
  const unsigned char* p = der.data();
  // d2i_PublicKey advances the pointer it is given, hence the local p.
  Owned<EVP_PKEY> pkey(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size())));
  if (!pkey) return DerResult::kUndecodable;
  const auto n = Param(pkey.get(), OSSL_PKEY_PARAM_RSA_N), e = Param(pkey.get(), OSSL_PKEY_PARAM_RSA_E);
  // A zero exponent decodes but is no key: nothing could encrypt with it or export it.
  if (!n || !e || BN_is_zero(e.get())) return DerResult::kUndecodable;
  // The top bit of the modulus must be set: a 1023-bit modulus also fills 128 bytes but is
  // refused.
  if (BN_num_bits(n.get()) != 8 * static_cast<int>(kRsaBlock) || BN_num_bytes(e.get()) > 4) {
    return DerResult::kWrongSize;
  }
  // Pads with zeros on the left, so exponent 65537 is stored as 00 01 00 01.
  if (BN_bn2binpad(n.get(), key.modulus.data(), kRsaBlock) < 0 ||
      BN_bn2binpad(e.get(), key.exponent.data(), 4) < 0) {
    return DerResult::kUndecodable;
  }
  return DerResult::kOk;
}

std::vector<std::uint8_t> EncodeRsaPublicKey(const RsaPublicKey& key) {
  Owned<BIGNUM> n(BN_bin2bn(key.modulus.data(), kRsaBlock, nullptr));
  Owned<BIGNUM> e(BN_bin2bn(key.exponent.data(), 4, nullptr));
  Owned<OSSL_PARAM_BLD> build(OSSL_PARAM_BLD_new());
  // A default-constructed key is all zeros and ends here with an empty result.
  if (!n || !e || !build || BN_is_zero(n.get()) || BN_is_zero(e.get()) ||
      !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
      !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get())) {
    return {};
  }
  Owned<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(build.get()));
  Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return {};
  }
  // OpenSSL allocated the key into raw, so it needs an owner before the returns below.
  Owned<EVP_PKEY> pkey(raw);
  // The call with a null output only measures. The second call writes and moves its pointer past
  // the end, so it gets out rather than the vector's own pointer.
  const int length = i2d_PublicKey(pkey.get(), nullptr);
  if (length <= 0) return {};
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* out = der.data();
  if (i2d_PublicKey(pkey.get(), &out) != length) return {};
  return der;
}

std::array<std::uint8_t, kPublicKeyFileSize> PublicKeyFileImage(const RsaPublicKey& key) {
  std::array<std::uint8_t, kPublicKeyFileSize> image{};
  auto at = std::copy(std::begin(kFileHead), std::end(kFileHead), image.begin());
  at = std::copy(key.modulus.begin(), key.modulus.end(), at);
  at = std::copy(std::begin(kExponentTag), std::end(kExponentTag), at);
  std::copy(key.exponent.begin(), key.exponent.end(), at);
  return image;
}

// The tags are skipped, not compared. A zero modulus or exponent copied here is turned down later
// by EncodeRsaPublicKey.
RsaPublicKey KeyFromPublicKeyFile(std::span<const std::uint8_t, kPublicKeyFileSize> image) {
  RsaPublicKey key;
  std::copy_n(image.begin() + kModulusAt, kRsaBlock, key.modulus.begin());
  std::copy_n(image.begin() + kExponentAt, 4, key.exponent.begin());
  return key;
}

}  // namespace vexakey::tokenlib