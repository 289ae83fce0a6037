#include "rsa_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <array>

#include "chip_crypto.h"

namespace vexakey::tokensim::rsa {

namespace {

constexpr int kKeyBits = 1024;

constexpr std::array<std::uint8_t, 8> kPublicHeader = {0xC1, 0x06, 0xC0, 0x08, 0x13, 0x00, 0x00, 0x02};
constexpr std::array<std::uint8_t, 3> kModulusTag = {0xC1, 0x81, 0x00};
constexpr std::array<std::uint8_t, 3> kExponentTag = {0xC1, 0x05, 0x00};
constexpr std::size_t kPublicModulusTagAt = 8, kPublicModulusAt = 11, kPublicExponentTagAt = 139,
                      kPublicExponentAt = 142;

constexpr std::array<std::uint8_t, 2> kPrivateMarker = {0xC2, 0x01};
constexpr std::size_t kPrivateExponentAt = 2, kPrivateModulusAt = 6, kPrivateDAt = 134;

struct BnDeleter {
  void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using BigNum = std::unique_ptr<BIGNUM, BnDeleter>;
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// Private values go to secure memory, which OpenSSL wipes when it frees them.
BigNum FromBytes(std::span<const std::uint8_t> bytes, bool secret) {
  BigNum value(secret ? BN_secure_new() : BN_new());
  if (!value || !BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), value.get())) return nullptr;
  return value;
}

// A key parameter written into out, high byte first, padded to out's length.
bool ParamBytes(EVP_PKEY* key, const char* name, std::span<std::uint8_t> out) {
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) return false;
  const BigNum value(raw);
  return BN_bn2binpad(value.get(), out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
}

bool SuitableParts(std::span<const std::uint8_t> exponent, std::span<const std::uint8_t> modulus) {
  if (exponent.size() != kExponentLength || modulus.size() != kBlockLength) return false;
  std::uint32_t e = 0;
  for (std::uint8_t byte : exponent) e = (e << 8) | byte;
  return (modulus[0] & 0x80) != 0 && e % 2 == 1 && e > 1;
}

Key FromParts(std::span<const std::uint8_t> exponent, std::span<const std::uint8_t> modulus,
              std::span<const std::uint8_t> private_exponent) {
  if (!SuitableParts(exponent, modulus)) return nullptr;
  const bool with_private = !private_exponent.empty();
  const BigNum n = FromBytes(modulus, false), e = FromBytes(exponent, false);
  const BigNum d = with_private ? FromBytes(private_exponent, true) : nullptr;
  const std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(),
                                                                              OSSL_PARAM_BLD_free);
  if (!n || !e || (with_private && !d) || !build ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1 ||
      (with_private && OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) != 1)) {
    return nullptr;
  }
  const std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()),
                                                                       OSSL_PARAM_free);
  const PkeyContext ctx(EVP_PKEY_CTX_new_from_name(crypto::Library(), "RSA", nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, with_private ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return nullptr;
  }
  return Key(key);
}

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const std::array<std::uint8_t, N>& expected) {
  return bytes.size() >= at + N &&
         std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

template <std::size_t N>
void Put(Bytes& out, std::size_t at, const std::array<std::uint8_t, N>& bytes) {
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

std::span<std::uint8_t> Field(Bytes& bytes, std::size_t at, std::size_t length) {
  return std::span(bytes).subspan(at, length);
}

// One public (encrypt) or private (decrypt) operation with the given padding.
std::optional<Bytes> Crypt(const Key& key, bool use_private, int padding, std::span<const std::uint8_t> in) {
  if (!key) return std::nullopt;
  const PkeyContext ctx(EVP_PKEY_CTX_new_from_pkey(crypto::Library(), key.get(), nullptr), EVP_PKEY_CTX_free);
  const auto init = use_private ? EVP_PKEY_decrypt_init : EVP_PKEY_encrypt_init;
  const auto run = use_private ? EVP_PKEY_decrypt : EVP_PKEY_encrypt;
  Bytes out(kBlockLength);
  std::size_t length = out.size();
  if (!ctx || init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) != 1 ||
      run(ctx.get(), out.data(), &length, in.data(), in.size()) != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace

void KeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::optional<KeyFiles> GenerateKeyFiles() {
  const PkeyContext ctx(EVP_PKEY_CTX_new_from_name(crypto::Library(), "RSA", nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), kKeyBits) != 1 ||
      EVP_PKEY_generate(ctx.get(), &raw) != 1) {
    return std::nullopt;
  }
  const Key key(raw);
  KeyFiles files{Bytes(kPublicFileSize, 0x00), Bytes(kPrivateFileSize, 0x00)};
  Put(files.public_file, 0, kPublicHeader);
  Put(files.public_file, kPublicModulusTagAt, kModulusTag);
  Put(files.public_file, kPublicExponentTagAt, kExponentTag);
  Put(files.private_file, 0, kPrivateMarker);
  const bool complete =
      ParamBytes(key.get(), OSSL_PKEY_PARAM_RSA_N, Field(files.public_file, kPublicModulusAt, kBlockLength)) &&
      ParamBytes(key.get(), OSSL_PKEY_PARAM_RSA_E, Field(files.public_file, kPublicExponentAt, kExponentLength)) &&
      ParamBytes(key.get(), OSSL_PKEY_PARAM_RSA_N, Field(files.private_file, kPrivateModulusAt, kBlockLength)) &&
      ParamBytes(key.get(), OSSL_PKEY_PARAM_RSA_E, Field(files.private_file, kPrivateExponentAt, kExponentLength)) &&
      ParamBytes(key.get(), OSSL_PKEY_PARAM_RSA_D, Field(files.private_file, kPrivateDAt, kBlockLength));
  if (!complete) {
    OPENSSL_cleanse(files.private_file.data(), files.private_file.size());
    return std::nullopt;
  }
  return files;
}

Key PublicKeyFromParts(std::span<const std::uint8_t> exponent, std::span<const std::uint8_t> modulus) {
  return FromParts(exponent, modulus, {});
}

Key PublicKeyFromFile(std::span<const std::uint8_t> contents) {
  if (contents.size() != kPublicFileSize || !StartsWith(contents, 0, kPublicHeader) ||
      !StartsWith(contents, kPublicModulusTagAt, kModulusTag) ||
      !StartsWith(contents, kPublicExponentTagAt, kExponentTag)) {
    return nullptr;
  }
  return FromParts(contents.subspan(kPublicExponentAt, kExponentLength),
                   contents.subspan(kPublicModulusAt, kBlockLength), {});
}

Key PrivateKeyFromFile(std::span<const std::uint8_t> contents) {
  if (contents.size() != kPrivateFileSize || !StartsWith(contents, 0, kPrivateMarker)) return nullptr;
  return FromParts(contents.subspan(kPrivateExponentAt, kExponentLength),
                   contents.subspan(kPrivateModulusAt, kBlockLength), contents.subspan(kPrivateDAt, kBlockLength));
}

std::optional<Bytes> RawPublic(const Key& key, std::span<const std::uint8_t> block) {
  if (block.size() != kBlockLength) return std::nullopt;
  return Crypt(key, false, RSA_NO_PADDING, block);
}

std::optional<Bytes> RawPrivate(const Key& key, std::span<const std::uint8_t> block) {
  if (block.size() != kBlockLength) return std::nullopt;
  return Crypt(key, true, RSA_NO_PADDING, block);
}

std::optional<Bytes> Wrap(const Key& public_key, std::span<const std::uint8_t> session_key) {
  return Crypt(public_key, false, RSA_PKCS1_PADDING, session_key);
}

std::optional<Bytes> Unwrap(const Key& private_key, std::span<const std::uint8_t> blob) {
  if (blob.size() != kBlockLength) return std::nullopt;
  return Crypt(private_key, true, RSA_PKCS1_PADDING, blob);
}

}  // namespace tokensim::rsa