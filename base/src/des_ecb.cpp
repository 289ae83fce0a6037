#include "vexakey/base/des_ecb.h"

#include <openssl/evp.h>

#include <memory>

#include "vexakey/base/openssl_legacy.h"

namespace vexakey::base {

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
  std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(LegacyCipherContext(), name, nullptr));
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx) return false;
  int written = 0, tail = 0;
  const bool ok = EVP_CipherInit_ex2(ctx.get(), cipher.get(), key.data(), nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                  EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) == 1;
  return ok && static_cast<std::size_t>(written + tail) == in.size();
}

}  // namespace vexakey::base
