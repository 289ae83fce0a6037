// The chip's 1024-bit RSA keys: how they sit in key files, how they are made, and the
// operations the commands need. Every function reports failure by its result, never by
// an exception.
//
// Public-key file (type 10, 146 bytes), which hosts read and write as bytes:
//   0    8  C1 06 C0 08 13 00 00 02
//   8    3  C1 81 00
//   11 128  modulus, high byte first
//   139  3  C1 05 00
//   142  4  public exponent, right-aligned
// Private-key file (types 11 and 15, 343 bytes), which no command reads as bytes:
//   0    2  C2 01 (a key is present; layout 1)
//   2    4  public exponent, right-aligned
//   6  128  modulus
//   134 128 private exponent
//   262 81  zeros
// A file of either kind whose first bytes differ holds no key (a new file is all zeros).
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "vexakey/tokensim/files.h"

namespace vexakey::tokensim::rsa {

inline constexpr std::size_t kBlockLength = 128;  // modulus length: the chip's keys are 1024-bit
inline constexpr std::size_t kExponentLength = 4;
inline constexpr std::size_t kPublicFileSize = 146;
inline constexpr std::size_t kPrivateFileSize = 343;

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

struct KeyFiles {
  Bytes public_file;   // kPublicFileSize bytes
  Bytes private_file;  // kPrivateFileSize bytes; secret
};

// A new key pair with public exponent 65537, as the two file images.
std::optional<KeyFiles> GenerateKeyFiles();

// Each gives a null key when the bytes hold no 1024-bit key with an odd exponent above 1.
Key PublicKeyFromParts(std::span<const std::uint8_t> exponent, std::span<const std::uint8_t> modulus);
Key PublicKeyFromFile(std::span<const std::uint8_t> contents);
Key PrivateKeyFromFile(std::span<const std::uint8_t> contents);

// The raw operations on one 128-byte block below the modulus: block^e and block^d mod n.
std::optional<Bytes> RawPublic(const Key& key, std::span<const std::uint8_t> block);
std::optional<Bytes> RawPrivate(const Key& key, std::span<const std::uint8_t> block);

// Session keys travel as 128-byte blocks with PKCS#1 v1.5 block type 2 padding.
std::optional<Bytes> Wrap(const Key& public_key, std::span<const std::uint8_t> session_key);
std::optional<Bytes> Unwrap(const Key& private_key, std::span<const std::uint8_t> blob);

}  // namespace tokensim::rsa