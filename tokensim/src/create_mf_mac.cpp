#include "create_mf_mac.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tokensim/factory.h"

namespace tokensim {

namespace {

constexpr std::size_t kDesBlock = 8;

// Single DES lives in OpenSSL's legacy provider. The chip loads it into a library
// context of its own so the rest of the process keeps OpenSSL's defaults.
class DesContext {
 public:
  DesContext() : context_(OSSL_LIB_CTX_new()) {
    if (!context_) return;
    legacy_ = OSSL_PROVIDER_load(context_, "legacy");
    default_ = OSSL_PROVIDER_load(context_, "default");
    cipher_ = EVP_CIPHER_fetch(context_, "DES-CBC", nullptr);
  }
  ~DesContext() {
    EVP_CIPHER_free(cipher_);
    if (default_) OSSL_PROVIDER_unload(default_);
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    OSSL_LIB_CTX_free(context_);
  }
  DesContext(const DesContext&) = delete;
  DesContext& operator=(const DesContext&) = delete;

  const EVP_CIPHER* cbc() const { return cipher_; }

 private:
  OSSL_LIB_CTX* context_;
  OSSL_PROVIDER* legacy_ = nullptr;
  OSSL_PROVIDER* default_ = nullptr;
  EVP_CIPHER* cipher_ = nullptr;
};

const DesContext& Des() {
  static const DesContext context;
  return context;
}

// Padding method 2: one 0x80 byte, then zeros up to a whole block.
std::vector<std::uint8_t> Pad(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> padded(data.begin(), data.end());
  padded.push_back(0x80);
  padded.resize((padded.size() + kDesBlock - 1) / kDesBlock * kDesBlock, 0x00);
  return padded;
}

}  // namespace

std::optional<std::array<std::uint8_t, kCreateMfMacLength>> CreateMfMac(std::span<const std::uint8_t> data) {
  const EVP_CIPHER* cbc = Des().cbc();
  if (cbc == nullptr) return std::nullopt;
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
  const std::array<std::uint8_t, kDesBlock> zero_iv{};
  const std::vector<std::uint8_t> padded = Pad(data);
  std::vector<std::uint8_t> out(padded.size() + kDesBlock);
  int written = 0;
  // MAC algorithm 1 is CBC encryption whose last block is the MAC.
  if (!ctx || EVP_EncryptInit_ex2(ctx.get(), cbc, kFactoryMacKey.data(), zero_iv.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data(), &written, padded.data(), static_cast<int>(padded.size())) != 1 ||
      static_cast<std::size_t>(written) != padded.size()) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kCreateMfMacLength> mac{};
  std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(padded.size() - kDesBlock), mac.size(), mac.begin());
  return mac;
}

}  // namespace tokensim
