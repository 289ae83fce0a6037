// The CREATE MF MAC, over the ground floor's DES-ECB (vexakey/base/des_ecb.h), which the
// model-1 software DES uses directly.
#pragma once

#include <cstdint>
#include <span>

namespace vexakey::tokenlib {

// ISO/IEC 9797-1 MAC algorithm 1 (CBC-MAC, zero start) with padding method 2 under a
// single DES key; the whole last block.
bool DesMac(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t> data,
            std::span<std::uint8_t, 8> mac);

}  // namespace vexakey::tokenlib