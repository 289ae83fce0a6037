#include "apdu_exchange.h"

#include "response_pending.h"
#include "UTCommand.h"

namespace vexakey::tokenlib {

UT_STATUS StatusFromWord(std::uint16_t sw, SuccessRule rule) {
  if (sw == 0x9000) return UT_OK;
  if (rule == SuccessRule::k9000Or61xx && ReadPending(sw).announced) return UT_OK;
  // The word stays readable in the low 16 bits: 0x6982 becomes 0x80106982.
  return UT_ERR_STATUS_WORD_BASE + sw;
}

UT_STATUS Transmit(UT_HANDLE handle, std::span<const std::uint8_t> command, ApduReply& reply,
                   std::uint32_t capacity) {
  if (command.empty() || command.size() > kApduBufferSize || capacity > kApduBufferSize) return UT_ERR_PARAM;
  std::uint32_t length = capacity;
  std::uint32_t sw = 0;
  // Cleared before the call so that a reused reply shows no earlier data if this transmission
  // fails.
  reply.length = 0;
  const UT_STATUS status =
      UTTransmit(handle, command.data(), static_cast<std::uint32_t>(command.size()), reply.data, &length, &sw);
  if (status != UT_OK) return status;
  // The transport overwrites length with its own count, which view() later relies on.
  if (length > capacity || sw > 0xFFFF) return UT_ERR_DEVICE_RESPONSE;
  reply.length = length;
  reply.sw = static_cast<std::uint16_t>(sw);
  return UT_OK;
}

UT_STATUS Transmit(UT_HANDLE handle, const Apdu& command, ApduReply& reply, std::uint32_t capacity) {
  if (command.overflowed()) return UT_ERR_PARAM;
  return Transmit(handle, command.bytes(), reply, capacity);
}

UT_STATUS Exchange(UT_HANDLE handle, const Apdu& command, ApduReply& reply, SuccessRule rule,
                   std::uint32_t capacity) {
  if (UT_STATUS status = Transmit(handle, command, reply, capacity); status != UT_OK) return status;
  return StatusFromWord(reply.sw, rule);
}

UT_STATUS GetResponse(UT_HANDLE handle, std::uint8_t le, ApduReply& reply, std::uint32_t capacity) {
  Apdu command(0x00, 0xC0, 0x00, 0x00);
  command.AddByte(le);
  return Exchange(handle, command, reply, SuccessRule::k9000Only, capacity);
}

UT_STATUS ExchangeForData(UT_HANDLE handle, const Apdu& command, ApduReply& reply) {
  if (UT_STATUS status = Transmit(handle, command, reply); status != UT_OK) return status;
  // GET RESPONSE reuses the reply, so its data and status word replace those of the 61xx answer.
  if (const PendingAnswer pending = ReadPending(reply.sw); pending.fetch) return GetResponse(handle, pending.le, reply);
  return StatusFromWord(reply.sw, SuccessRule::k9000Only);
}

}  // namespace vexakey::tokenlib