#include "random_text.h"

#include <openssl/rand.h>

#include <string_view>
#include <vector>

namespace vexakey::router_emulator {

std::string RandomAlphanumeric(std::size_t length) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // 62 characters: bytes of 248 and above are thrown away so that each is equally likely.
  constexpr unsigned kLimit = 248;
  std::string text;
  std::vector<unsigned char> pool(length * 2 + 8);
  while (text.size() < length) {
    if (RAND_bytes(pool.data(), static_cast<int>(pool.size())) != 1) return {};
    for (unsigned char byte : pool) {
      if (byte < kLimit && text.size() < length) text += kAlphabet[byte % kAlphabet.size()];
    }
  }
  OPENSSL_cleanse(pool.data(), pool.size());
  return text;
}

}  // namespace vexakey::router_emulator