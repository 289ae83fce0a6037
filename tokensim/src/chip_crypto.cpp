#include "chip_crypto.h"
#include "vexakey/base/openssl_legacy.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace vexakey::tokensim::crypto {

namespace {

struct CipherName {
  Cipher cipher;
  const char* name;
};
// ciphers_ is sized by this table but indexed by enum value, so each Cipher needs one row; an
// enumerator added without one would push the highest value past the array's end.
constexpr CipherName kCipherNames[] = {
    {Cipher::kDesCbc, "DES-CBC"},           {Cipher::kDesEcb, "DES-ECB"},          {Cipher::kDesEde2Ecb, "DES-EDE-ECB"},
    {Cipher::kSsf33Standin, "AES-128-ECB"}, {Cipher::kScb2Standin, "AES-256-ECB"},
};
constexpr std::size_t kCipherCount = std::size(kCipherNames);

class ChipLibrary {
 public:
  ChipLibrary() : context_(base::LegacyCipherContext()) {
    if (!context_) return;
    for (const CipherName& entry : kCipherNames) {
      ciphers_[static_cast<std::size_t>(entry.cipher)] = EVP_CIPHER_fetch(context_, entry.name, nullptr);
    }
  }
  ~ChipLibrary() {
    for (EVP_CIPHER* cipher : ciphers_) EVP_CIPHER_free(cipher);
  }
  ChipLibrary(const ChipLibrary&) = delete;
  ChipLibrary& operator=(const ChipLibrary&) = delete;

  OSSL_LIB_CTX* context() const { return context_; }
  const EVP_CIPHER* cipher(Cipher which) const { return ciphers_[static_cast<std::size_t>(which)]; }

 private:
  OSSL_LIB_CTX* context_;  // the process's legacy context, which outlives this library
  std::array<EVP_CIPHER*, kCipherCount> ciphers_{};
};

const ChipLibrary& TheLibrary() {
  // Initialization of a local static is thread-safe, so concurrent first calls still load the
  // providers once.
  static const ChipLibrary library;
  return library;
}

}  // namespace

OSSL_LIB_CTX* Library() { return TheLibrary().context(); }

bool Run(Cipher cipher, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, bool encrypt,
         std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const EVP_CIPHER* evp = TheLibrary().cipher(cipher);
  if (evp == nullptr || out.size() != in.size()) return false;
  const auto block = static_cast<std::size_t>(EVP_CIPHER_get_block_size(evp));
  if (key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(evp)) || in.size() % block != 0) return false;
  // ECB reports a starting value length of 0 and skips this check; DES-CBC needs exactly 8 bytes.
  if (EVP_CIPHER_get_iv_length(evp) > 0 && iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(evp))) {
    return false;
  }
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int written = 0;
  // OpenSSL pads by default, which would hold back or add a block. With padding off, the update
  // call emits every whole block, so no final call is needed and written must equal the input
  // size.
  return ctx &&
         EVP_CipherInit_ex2(ctx.get(), evp, key.data(), iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0, nullptr) ==
             1 &&
         EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
         EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) == 1 &&
         static_cast<std::size_t>(written) == in.size();
}

}  // namespace tokensim::crypto