// DES in ECB mode for the library's own computations: the CREATE MF MAC and the
// model-1 software DES. Single DES lives in OpenSSL's legacy provider; the library
// loads it into a context of its own so the host program's OpenSSL setup is untouched.
#pragma once

#include <cstdint>
#include <span>

namespace vexakey::tokenlib {

// key: 8 bytes (single DES) or 16 bytes (two-key triple DES: E(K1) D(K2) E(K1)).
// in.size() must be a multiple of 8 and out as large. False when OpenSSL fails.
bool DesEcb(std::span<const std::uint8_t> key, bool encrypt, std::span<const std::uint8_t> in,
            std::span<std::uint8_t> out);

// ISO/IEC 9797-1 MAC algorithm 1 (CBC-MAC, zero start) with padding method 2 under a
// single DES key; the whole last block.
bool DesMac(std::span<const std::uint8_t, 8> key, std::span<const std::uint8_t> data,
            std::span<std::uint8_t, 8> mac);

}  // namespace vexakey::tokenlib