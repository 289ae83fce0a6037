// PKCS#1 paddings around the chip's raw RSA operation, added and removed on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "secret.h"
#include "vexakey/tokenlib/rsa_public_key.h"

namespace vexakey::tokenlib {

enum class Padding {
  kEncryption,  // PKCS#1 v1.5 block type 2
  kSignature,   // PKCS#1 v1.5 block type 1
  kOaep,        // OAEP with SHA-1 and an empty label
  kNone,
};

using RsaBlock = Secret<kRsaBlock>;

// Largest input each padding takes into a 128-byte block.
std::size_t MaxPaddedInput(Padding padding);

// False when the input does not fit or OpenSSL fails.
bool AddPadding(Padding padding, std::span<const std::uint8_t> input, RsaBlock& block);

// The data inside a block the chip returned. The check runs in constant time and
// every failure is the same "no": callers cannot learn which part of the padding was
// wrong, which is what a padding oracle needs.
bool RemovePadding(Padding padding, std::span<const std::uint8_t> block, RsaBlock& data);

}  // namespace vexakey::tokenlib