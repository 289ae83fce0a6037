#include "des_cipher.h"
#include "vexakey/base/openssl_legacy.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vexakey::tokenlib {

namespace {

struct CipherFree {
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

bool DesEcb(std::span<const std::uint8_t> key, bool encrypt, std::span<const std::uint8_t> in,
            std::span<std::uint8_t> out) {
  if ((key.size() != 8 && key.size() != 16) || in.size() % 8 != 0 || out.size() < in.size()) return false;
  const char* name = key.size() == 8 ? "DES-ECB" : "DES-EDE-ECB";
  std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(base::LegacyCipherContext(), name, nullptr));
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx) return false;
  int written = 0, tail = 0;
  const bool ok = EVP_CipherInit_ex2(ctx.get(), cipher.get(), key.data(), nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                  EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) == 1;
  return ok && static_cast<std::size_t>(written + tail) == in.size();
}

bool DesMac(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t> data,
            std::span<std::uint8_t, 8> mac) {
  std::vector<std::uint8_t> padded(data.begin(), data.end());
  padded.push_back(0x80);
  padded.resize((padded.size() + 7) / 8 * 8, 0x00);
  std::uint8_t chain[8] = {};
  for (std::size_t at = 0; at < padded.size(); at += 8) {
    for (std::size_t i = 0; i < 8; ++i) chain[i] ^= padded[at + i];
    if (!DesEcb(key, true, chain, chain)) return false;
  }
  std::copy(std::begin(chain), std::end(chain), mac.begin());
  OPENSSL_cleanse(chain, sizeof chain);
  return true;
}

}  // namespace vexakey::tokenlib