#include "bulk_apdu.h"

#include <algorithm>
#include <cstring>

#include "apdu_exchange.h"
#include "response_pending.h"

namespace vexakey::tokenlib {

namespace {

// The result of one block: 9000 with the data, or 61xx announcing exactly the
// block's length and GET RESPONSE handing it out.
UT_STATUS BlockResult(UT_HANDLE handle, ApduReply& reply, std::size_t length, const BulkRules& rules) {
  if (const PendingAnswer pending = ReadPending(reply.sw, length); pending.announced) {
    if (!pending.fetch) {
      return rules.block_cipher_statuses ? UT_ERR_DEVICE_RESPONSE : UT_ERR_STATUS_WORD_BASE + reply.sw;
    }
    if (UT_STATUS status = GetResponse(handle, pending.le, reply, rules.capacity); status != UT_OK) {
      return status;
    }
  } else if (reply.sw != 0x9000) {
    return rules.block_cipher_statuses ? UT_ERR_CIPHER_STATUS : UT_ERR_STATUS_WORD_BASE + reply.sw;
  }
  // Fewer bytes than the block would leave stale data in the caller's output.
  return reply.length >= length ? UT_OK : UT_ERR_DEVICE_RESPONSE;
}

}  // namespace

UT_STATUS RunApduBlocks(UT_HANDLE handle, const std::uint8_t (&header)[4], std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out, const BulkRules& rules) {
  for (std::size_t done = 0; done < in.size(); done += rules.block) {
    const std::size_t length = std::min(rules.block, in.size() - done);
    Apdu command(header[0], header[1], header[2], header[3]);
    command.AddByte(static_cast<std::uint8_t>(length)).Add(in.subspan(done, length));
    ApduReply reply;
    if (UT_STATUS status = Transmit(handle, command, reply, rules.capacity); status != UT_OK) return status;
    if (UT_STATUS status = BlockResult(handle, reply, length, rules); status != UT_OK) return status;
    std::memcpy(out.data() + done, reply.data, length);
  }
  return UT_OK;
}

}  // namespace vexakey::tokenlib