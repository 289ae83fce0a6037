#include "create_mf_mac.h"

#include <algorithm>
#include <vector>

#include "chip_crypto.h"
#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim {

namespace {

constexpr std::size_t kDesBlock = 8;

// Padding method 2: one 0x80 byte, then zeros up to a whole block.
std::vector<std::uint8_t> Pad(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> padded(data.begin(), data.end());
  padded.push_back(0x80);
  padded.resize((padded.size() + kDesBlock - 1) / kDesBlock * kDesBlock, 0x00);
  return padded;
}

}  // namespace

std::optional<std::array<std::uint8_t, kCreateMfMacLength>> CreateMfMac(std::span<const std::uint8_t> data) {
  const std::array<std::uint8_t, kDesBlock> zero_iv{};
  const std::vector<std::uint8_t> padded = Pad(data);
  std::vector<std::uint8_t> out(padded.size());
  // MAC algorithm 1 is CBC encryption whose last block is the MAC.
  if (!crypto::Run(crypto::Cipher::kDesCbc, kFactoryMacKey, zero_iv, true, padded, out)) return std::nullopt;
  std::array<std::uint8_t, kCreateMfMacLength> mac{};
  std::copy_n(out.end() - static_cast<std::ptrdiff_t>(kDesBlock), mac.size(), mac.begin());
  return mac;
}

}  // namespace vexakey::tokensim