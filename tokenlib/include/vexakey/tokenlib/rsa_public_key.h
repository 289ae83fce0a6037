// RSA public keys as callers pass them (DER PKCS#1 RSAPublicKey) and as the chip keeps
// them (the 146-byte public-key file, or exponent and modulus in a command).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexakey::tokenlib {

inline constexpr std::size_t kRsaBlock = 128;  // 1024-bit modulus
inline constexpr std::size_t kPublicKeyFileSize = 146;

struct RsaPublicKey {
  std::array<std::uint8_t, kRsaBlock> modulus{};  // high byte first
  std::array<std::uint8_t, 4> exponent{};         // right-aligned, leading zeros
};

enum class DerResult { kOk, kUndecodable, kWrongSize };

// A 1024-bit modulus and an exponent of at most 4 bytes, or why not.
DerResult DecodeRsaPublicKey(std::span<const std::uint8_t> der, RsaPublicKey& key);
// Empty on failure.
std::vector<std::uint8_t> EncodeRsaPublicKey(const RsaPublicKey& key);

std::array<std::uint8_t, kPublicKeyFileSize> PublicKeyFileImage(const RsaPublicKey& key);
RsaPublicKey KeyFromPublicKeyFile(std::span<const std::uint8_t, kPublicKeyFileSize> image);

}  // namespace vexakey::tokenlib