// The one path every command takes to the token: build, transmit, map the status word.
#pragma once

#include <cstdint>
#include <span>

#include "UTAPI.h"

namespace utapi {

inline constexpr std::size_t kApduBufferSize = 512;

// Select commands and ERASE also take 61xx as success.
enum class SuccessRule { k9000Only, k9000Or61xx };

struct ApduReply {
  std::uint8_t data[kApduBufferSize];
  std::uint32_t length = 0;  // bytes of response data (status word not included)
  std::uint16_t sw = 0;
};

// 0 for 9000 (and for 61xx under k9000Or61xx), otherwise 0x80100000 + SW.
UT_STATUS StatusFromWord(std::uint16_t sw, SuccessRule rule);

// Sends the command and fills the reply. Returns the transport's status unchanged, or
// UT_ERR_PARAM for a command that does not fit the 512-byte buffer, or
// UT_ERR_DEVICE_RESPONSE when the transport claims more data than the capacity.
// The status word is not mapped.
UT_STATUS Transmit(UT_HANDLE handle, std::span<const std::uint8_t> command, ApduReply& reply,
                   std::uint32_t capacity = kApduBufferSize);

// Transmit, then StatusFromWord.
UT_STATUS Exchange(UT_HANDLE handle, std::span<const std::uint8_t> command, ApduReply& reply,
                   SuccessRule rule = SuccessRule::k9000Only, std::uint32_t capacity = kApduBufferSize);

}  // namespace utapi
