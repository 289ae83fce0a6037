// The chip's ciphers, all from one OpenSSL library context of its own. Single DES lives
// in OpenSSL's legacy provider; loading it into a private context keeps the rest of the
// process on OpenSSL's defaults.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <span>

namespace vexakey::tokensim::crypto {

enum class Cipher {
  kDesCbc,      // the CREATE MF MAC
  kDesEcb,      // DES keys of 8 bytes
  kDesEde2Ecb,  // DES keys of 16 bytes: two-key triple DES (encrypt, decrypt, encrypt)
  // The chip's stand-ins for its two national block ciphers, whose definitions are not
  // public: AES with the same 16-byte block and the same key length.
  kSsf33Standin,  // AES-128
  kScb2Standin,   // AES-256
};

// The context for every OpenSSL object the chip makes; nullptr if it could not be set up.
OSSL_LIB_CTX* Library();

// Whole blocks in, the same number out (no padding); out.size() must equal in.size().
// The starting value is used by CBC only. False when the cipher is unavailable or the
// key or lengths do not suit it.
bool Run(Cipher cipher, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, bool encrypt,
         std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace tokensim::crypto