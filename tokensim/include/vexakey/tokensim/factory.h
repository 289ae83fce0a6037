// What every chip carries from the factory. The library's settings and the tests use
// the same values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexakey::tokensim {

// The key of the MAC that CREATE MF must carry (single DES, ISO/IEC 9797-1 MAC
// algorithm 1, padding method 2, zero starting value, first 4 bytes sent).
inline constexpr std::array<std::uint8_t, 8> kFactoryMacKey = {0x4D, 0x46, 0x2D, 0x4B, 0x45, 0x59, 0x2D, 0x31};

// Bytes of file memory. Every directory and file costs kFileHeaderCost bytes plus its size.
inline constexpr std::size_t kChipCapacity = 32 * 1024;
inline constexpr std::size_t kFileHeaderCost = 16;

// Longest command APDU (header, Lc, data and Le) each model accepts; GET DATA tag 0x0B
// reports it. Models 1 and 2 are small enough that a host must size its chunks by it.
// A model-4 chip that offers the HID channel reports 249, the value hosts take as the
// sign of that channel; without the channel it is a model-3 chip in this respect.
inline constexpr std::size_t MaxCommandLength(int model, bool hid_channel) {
  constexpr std::array<std::size_t, 4> kByModel = {128, 200, 255, 249};
  if (model == 4 && !hid_channel) return kByModel[2];
  return model >= 1 && model <= 4 ? kByModel[static_cast<std::size_t>(model - 1)] : 128;
}

}  // namespace vexakey::tokensim