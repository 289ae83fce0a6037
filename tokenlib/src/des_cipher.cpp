#include "des_cipher.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <vector>

#include "vexakey/base/des_ecb.h"

namespace vexakey::tokenlib {

bool DesMac(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t> data,
            std::span<std::uint8_t, 8> mac) {
  std::vector<std::uint8_t> padded(data.begin(), data.end());
  padded.push_back(0x80);
  padded.resize((padded.size() + 7) / 8 * 8, 0x00);
  std::uint8_t chain[8] = {};
  for (std::size_t at = 0; at < padded.size(); at += 8) {
    for (std::size_t i = 0; i < 8; ++i) chain[i] ^= padded[at + i];
    if (!base::DesEcb(key, true, chain, chain)) return false;
  }
  std::copy(std::begin(chain), std::end(chain), mac.begin());
  OPENSSL_cleanse(chain, sizeof chain);
  return true;
}

}  // namespace vexakey::tokenlib