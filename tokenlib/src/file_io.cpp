#include "file_io.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "apdu_exchange.h"
#include "card_commands.h"
#include "UTCommand.h"

namespace vexakey::tokenlib {

namespace {

constexpr std::uint32_t kFallbackChunk = 96;
constexpr std::uint32_t kExtendedChunk = 244;
constexpr std::uint8_t kExtendedClassAbove = 0x40;
// Lc is one byte in a short command, so no piece can be longer, whatever the chip says.
constexpr std::uint32_t kLargestPiece = 255;
// Offsets travel as 16 bits: nothing may lie beyond this.
constexpr std::uint32_t kAddressableBytes = 0x10000;
constexpr std::size_t kWalkTail = 14;

// The high four bits of T0 or a TD byte each announce one interface byte, so the count is how far
// to move on: 0x31 gives 2.
int TopBitsSet(std::uint8_t byte) { return std::popcount(static_cast<unsigned>(byte >> 4)); }

bool InRange(std::uint32_t offset, std::size_t length) {
  // Testing offset first keeps the subtraction from wrapping. 0xFFF0 with 16 bytes just fits; with
  // 17 it does not.
  return offset <= kAddressableBytes && length <= kAddressableBytes - offset;
}

}  // namespace

UT_STATUS ClassByteFromAtr(std::span<const std::uint8_t> atr, std::uint8_t* class_byte) {
  if (atr.size() < 2 || (atr[0] != 0x3B && atr[0] != 0x3F)) return UT_ERR_ATR;
  std::size_t position = 1;
  int passes = 0;
  for (;;) {
    const std::uint8_t counted = atr[position];
    position += static_cast<std::size_t>(TopBitsSet(counted));
    ++passes;
    // Bounds each read of the ATR that follows, and ends the walk too, since a pass that continues
    // moves at least one byte on.
    if (position + kWalkTail > atr.size()) return UT_ERR_ATR;
    if (!((counted & 0x80) && (atr[position] & 0x80))) break;
  }
  // For an ATR starting 3B 80 80 31 the loop stops at position 3 after two passes; 0x31 adds 2,
  // and the byte taken is atr[7].
  if (passes > 1) position += static_cast<std::size_t>(TopBitsSet(atr[position]));
  *class_byte = atr[position + 2];  // in range: at most 4 past a position 14 short of the end
  return UT_OK;
}

UT_STATUS ChunkSize(UT_HANDLE handle, std::uint32_t* chunk) {
  ApduReply reply;
  if (UT_STATUS status = GetData(handle, 0x0B, 0x02, reply); status != UT_OK) return status;
  if (reply.sw != 0x9000 || reply.length < 2) {
    *chunk = kFallbackChunk;
    return UT_OK;
  }
  const std::uint32_t max_command = (std::uint32_t{reply.data[0]} << 8) | reply.data[1];
  std::uint8_t atr[64];
  std::uint32_t atr_length = sizeof atr;
  if (UT_STATUS status = UTGetATR(handle, atr, &atr_length); status != UT_OK) return status;
  std::uint8_t class_byte = 0;
  if (UT_STATUS status = ClassByteFromAtr({atr, std::min<std::size_t>(atr_length, sizeof atr)}, &class_byte);
      status != UT_OK) {
    return status;
  }
  // The 5 below is the command header with its length byte: a limit of 133 gives 128, 512 is cut
  // to 255, 6 gives 1. The result is never 0, which the loops below need to advance.
  if (class_byte > kExtendedClassAbove) {
    *chunk = kExtendedChunk;
  } else {
    *chunk = max_command > 5 ? std::min(max_command - 5, kLargestPiece) : kFallbackChunk;
  }
  return UT_OK;
}

UT_STATUS ReadChunked(UT_HANDLE handle, std::uint32_t offset, std::span<std::uint8_t> out, std::uint32_t* count,
                      ShortPiece short_piece) {
  *count = 0;
  if (out.empty()) return UT_OK;
  if (!InRange(offset, out.size())) return UT_ERR_PARAM;
  std::uint32_t chunk = 0;
  if (UT_STATUS status = ChunkSize(handle, &chunk); status != UT_OK) return status;
  // 200 bytes at a piece size of 96 go as 96, 96 and 8.
  for (std::size_t done = 0; done < out.size(); done += chunk) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(chunk, out.size() - done));
    const std::uint32_t at = offset + static_cast<std::uint32_t>(done);
    Apdu read(0x00, 0xB0, static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at));
    read.AddByte(static_cast<std::uint8_t>(piece));
    ApduReply reply;
    if (UT_STATUS status = ExchangeForData(handle, read, reply); status != UT_OK) return status;
    const bool short_answer = reply.length < piece;
    // A chip that answers with another length than asked is not believed, unless the
    // caller takes a short answer as the end of what there is.
    if (reply.length > piece || (short_answer && short_piece == ShortPiece::kRefused)) return UT_ERR_DEVICE_RESPONSE;
    std::memcpy(out.data() + done, reply.data, reply.length);
    *count += reply.length;
    if (short_answer) break;
  }
  return UT_OK;
}

UT_STATUS WriteChunked(UT_HANDLE handle, std::uint32_t offset, std::span<const std::uint8_t> data,
                       std::uint32_t* count) {
  *count = 0;
  if (data.empty()) return UT_OK;
  if (!InRange(offset, data.size())) return UT_ERR_PARAM;
  std::uint32_t chunk = 0;
  if (UT_STATUS status = ChunkSize(handle, &chunk); status != UT_OK) return status;
  for (std::size_t done = 0; done < data.size(); done += chunk) {
    const std::size_t piece = std::min<std::size_t>(chunk, data.size() - done);
    const std::uint32_t at = offset + static_cast<std::uint32_t>(done);
    Apdu update(0x00, 0xD6, static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at));
    update.AddByte(static_cast<std::uint8_t>(piece)).Add(data.subspan(done, piece));
    ApduReply reply;
    // A failure here leaves the pieces already sent in the file; nothing is rolled back.
    if (UT_STATUS status = Exchange(handle, update, reply); status != UT_OK) return status;
    *count += static_cast<std::uint32_t>(piece);
  }
  return UT_OK;
}

}  // namespace vexakey::tokenlib