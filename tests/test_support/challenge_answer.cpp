/*
 * Computes the answer in one pass: the access code fills a fixed key block, OpenSSL encrypts the
 * challenge into a local buffer, and ToHex spells out the result.
 */
#include "challenge_answer.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "vectors.h"

namespace test_support {

std::string IndependentAnswer(std::string_view access_code, std::string_view challenge) {
  unsigned char key[16] = {};
  for (std::size_t i = 0; i < access_code.size() && i < sizeof key; ++i) {
    key[i] = static_cast<unsigned char>(access_code[i]);
  }
  std::vector<unsigned char> out(challenge.size() + 8);
  int written = 0, tail = 0;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key, nullptr);
  // Without padding, output is as long as input and comes in whole 8-byte blocks: 8 characters
  // give 16 hex digits.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  EVP_EncryptUpdate(ctx.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(challenge.data()),
                    static_cast<int>(challenge.size()));
  EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &tail);
  out.resize(static_cast<std::size_t>(written + tail));
  return ToHex(out);
}

}  // namespace test_support
