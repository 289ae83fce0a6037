// DES in ECB mode without padding, as the key computes it: the token library's own
// computations (the CREATE MF MAC, the model-1 software DES) and the router's side of
// the challenge's answer use the same one.
#pragma once

#include <cstdint>
#include <span>

namespace vexakey::base {

// key: 8 bytes (single DES) or 16 bytes (two-key triple DES: E(K1) D(K2) E(K1)).
// in.size() must be a multiple of 8 and out at least as large (it may be in itself).
// False for other sizes or when OpenSSL fails.
bool DesEcb(std::span<const std::uint8_t> key, bool encrypt, std::span<const std::uint8_t> in,
            std::span<std::uint8_t> out);

}  // namespace vexakey::base
