// Bulk cipher data over the APDU channel: the input goes in blocks, each in one
// command with the same header, and each block's result lands at its offset.
#pragma once

#include <cstdint>
#include <span>

#include "UTAPI.h"

namespace vexakey::tokenlib {

struct BulkRules {
  std::size_t block;              // bytes per command
  std::uint32_t capacity;         // response capacity of each command
  // DES maps any failing status word to 0x80100000 + SW. The block ciphers report a
  // refused block as UT_ERR_CIPHER_STATUS and a 61xx that announces another length
  // than the block as UT_ERR_DEVICE_RESPONSE.
  bool block_cipher_statuses;
};

// header: CLA INS P1 P2. On failure the output holds the blocks already done.
UT_STATUS RunApduBlocks(UT_HANDLE handle, const std::uint8_t (&header)[4], std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out, const BulkRules& rules);

}  // namespace vexakey::tokenlib