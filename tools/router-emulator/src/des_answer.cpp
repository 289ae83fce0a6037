#include "des_answer.h"
#include "vexakey/base/hex.h"
#include "vexakey/base/openssl_legacy.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace vexakey::router_emulator {

namespace {

constexpr std::size_t kAccessCodeField = 30;
constexpr std::size_t kDesKeyLength = 16;

struct CipherFree {
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

SecretBytes DesKeyFromAccessCode(std::string_view access_code) {
  std::vector<std::uint8_t> field(kAccessCodeField, 0);
  for (std::size_t i = 0; i < access_code.size() && i < kAccessCodeField; ++i) {
    field[i] = static_cast<std::uint8_t>(access_code[i]);
  }
  SecretBytes key(std::vector<std::uint8_t>(field.begin(), field.begin() + kDesKeyLength));
  OPENSSL_cleanse(field.data(), field.size());
  return key;
}

bool DesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out) {
  if ((key.size() != 8 && key.size() != 16) || in.size() % 8 != 0 || out.size() < in.size()) return false;
  const char* name = key.size() == 8 ? "DES-ECB" : "DES-EDE-ECB";
  std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(base::LegacyCipherContext(), name, nullptr));
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx) return false;
  int written = 0, tail = 0;
  const bool ok = EVP_EncryptInit_ex2(ctx.get(), cipher.get(), key.data(), nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &tail) == 1;
  return ok && static_cast<std::size_t>(written + tail) == in.size();
}

std::optional<std::string> ExpectedResponse(const SecretBytes& des_key, std::string_view challenge) {
  if (challenge.empty() || challenge.size() % 8 != 0) return std::nullopt;
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(challenge.data()), challenge.size());
  std::vector<std::uint8_t> out(in.size());
  if (!DesEcbEncrypt(des_key.bytes(), in, out)) return std::nullopt;
  return base::Hex(out, base::HexCase::kLower);
}

}  // namespace vexakey::router_emulator