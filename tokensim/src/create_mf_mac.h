// The MAC that proves a CREATE MF command comes from someone who holds the factory key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vexakey::tokensim {

inline constexpr std::size_t kCreateMfMacLength = 4;

// ISO/IEC 9797-1 MAC algorithm 1, padding method 2, single DES under kFactoryMacKey,
// zero starting value; the first 4 bytes. nullopt when the cipher is unavailable.
std::optional<std::array<std::uint8_t, kCreateMfMacLength>> CreateMfMac(std::span<const std::uint8_t> data);

}  // namespace vexakey::tokensim