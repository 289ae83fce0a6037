// Reads and writes of the selected file in pieces the chip accepts.
#pragma once

#include <cstdint>
#include <span>

#include "UTAPI.h"

namespace vexakey::tokenlib {

// The class byte of the answer-to-reset, found by walking its interface bytes.
// UT_ERR_ATR when TS is not 0x3B or 0x3F or the ATR is too short for the walk.
UT_STATUS ClassByteFromAtr(std::span<const std::uint8_t> atr, std::uint8_t* class_byte);

// The piece size for READ BINARY and UPDATE BINARY, worked out afresh each time from
// GET DATA tag 0x0B and the class byte.
UT_STATUS ChunkSize(UT_HANDLE handle, std::uint32_t* chunk);

// What a read does with a piece the chip answers with fewer bytes than asked.
enum class ShortPiece {
  kRefused,     // UT_ERR_DEVICE_RESPONSE: the chip is not believed
  kEndsTheRead  // the bytes that came are kept and the read ends there, successfully
};

// *count gets the bytes transferred, also when a later piece fails. More bytes than
// asked are refused either way.
UT_STATUS ReadChunked(UT_HANDLE handle, std::uint32_t offset, std::span<std::uint8_t> out, std::uint32_t* count,
                      ShortPiece short_piece = ShortPiece::kRefused);
UT_STATUS WriteChunked(UT_HANDLE handle, std::uint32_t offset, std::span<const std::uint8_t> data,
                       std::uint32_t* count);

}  // namespace vexakey::tokenlib