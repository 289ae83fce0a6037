// The chip's two block-cipher families, SSF33 and SCB2: their keys (the current key of
// each family and the keys installed in key records) and the bulk cipher. Both run the
// chip's stand-in ciphers (see chip_crypto.h) with 16-byte blocks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "chip_crypto.h"
#include "command_context.h"

namespace vexakey::tokensim::block_cipher {

inline constexpr std::size_t kBlock = 16;
inline constexpr std::size_t kRecordValueLength = 16;

struct Family {
  std::uint8_t capability_bit;  // in GET DATA tag 0x0E
  std::size_t key_length;
  crypto::Cipher cipher;
  // An installed key fills these WRITE KEY records of its key id, 16 bytes each, in order.
  std::array<std::uint8_t, 2> record_types;
  std::size_t record_count;
  Bytes TokenImage::*current_key;
};

inline constexpr Family kSsf33 = {kOffersSsf33,
                                  kSsf33KeyLength,
                                  crypto::Cipher::kSsf33Standin,
                                  {kKeyBlockCipher, 0},
                                  1,
                                  &TokenImage::ssf33_current_key};
inline constexpr Family kScb2 = {kOffersScb2,
                                 kScb2KeyLength,
                                 crypto::Cipher::kScb2Standin,
                                 {kKeyBlockCipherA, kKeyBlockCipherB},
                                 2,
                                 &TokenImage::scb2_current_key};

bool Offered(const TokenImage& image, const Family& family);

// A fresh random key of the family; nullopt if the random source fails.
std::optional<Bytes> NewKey(const Family& family);

// Key id 0: the current key (6985 when there is none). Other ids: the key installed
// under that id (6A88 when its records are missing), if its use condition holds (6982).
std::optional<Bytes> KeyFor(Context& ctx, const Family& family, std::uint8_t key_id, std::uint16_t& refusal);

// Puts key into the records of key_id (1 to 255), which must be there already, as
// placeholders or older keys; replacing them needs their change conditions. Returns
// the status word.
std::uint16_t Install(Context& ctx, const Family& family, std::uint8_t key_id, std::span<const std::uint8_t> key);

// Whole 16-byte blocks, each alone (ECB).
bool Crypt(const Family& family, std::span<const std::uint8_t> key, bool encrypt, std::span<const std::uint8_t> in,
           std::span<std::uint8_t> out);

}  // namespace tokensim::block_cipher