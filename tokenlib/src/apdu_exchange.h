// The one path every command takes to the token: transmit, map the status word, and
// fetch data the chip announced with 61xx.
#pragma once

#include <openssl/crypto.h>

#include <cstdint>
#include <span>

#include "apdu.h"
#include "UTAPI.h"

namespace vexakey::tokenlib {

// Select commands and ERASE also take 61xx as success.
enum class SuccessRule { k9000Only, k9000Or61xx };

struct ApduReply {
  ApduReply() = default;
  // Answers can hold key blobs and decrypted data.
  ~ApduReply() { OPENSSL_cleanse(data, length); }
  ApduReply(const ApduReply&) = delete;
  ApduReply& operator=(const ApduReply&) = delete;

  std::uint8_t data[kApduBufferSize];
  std::uint32_t length = 0;  // bytes of response data (status word not included)
  std::uint16_t sw = 0;
  std::span<const std::uint8_t> view() const { return {data, length}; }
};

// 0 for 9000 (and for 61xx under k9000Or61xx), otherwise 0x80100000 + SW.
UT_STATUS StatusFromWord(std::uint16_t sw, SuccessRule rule);

// Sends the command and fills the reply; the status word is not mapped. Returns the
// transport's status unchanged; UT_ERR_PARAM for a command that overflowed its buffer;
// UT_ERR_DEVICE_RESPONSE when the transport claims more data than the capacity.
UT_STATUS Transmit(UT_HANDLE handle, const Apdu& command, ApduReply& reply,
                   std::uint32_t capacity = kApduBufferSize);
UT_STATUS Transmit(UT_HANDLE handle, std::span<const std::uint8_t> command, ApduReply& reply,
                   std::uint32_t capacity = kApduBufferSize);

// Transmit, then StatusFromWord.
UT_STATUS Exchange(UT_HANDLE handle, const Apdu& command, ApduReply& reply,
                   SuccessRule rule = SuccessRule::k9000Only, std::uint32_t capacity = kApduBufferSize);

// Exchange that also takes data announced with 61xx: GET RESPONSE with Le = xx, whose
// status must be 9000.
UT_STATUS ExchangeForData(UT_HANDLE handle, const Apdu& command, ApduReply& reply);

// GET RESPONSE 00 C0 00 00 le.
UT_STATUS GetResponse(UT_HANDLE handle, std::uint8_t le, ApduReply& reply, std::uint32_t capacity = kApduBufferSize);

}  // namespace vexakey::tokenlib