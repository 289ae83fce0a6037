// The chip's commands as the exports use them, each built byte for byte and sent
// through the one exchange path.
#pragma once

#include <cstdint>
#include <span>

#include "apdu_exchange.h"
#include "pin_code.h"
#include "UTAPI.h"

namespace vexakey::tokenlib {

inline constexpr std::uint32_t kMaxFileId = 0xFF03;
inline constexpr std::uint16_t kMfId = 0x3F00;
inline constexpr std::uint16_t kKeyFileId = 0xFF01;
inline constexpr std::uint16_t kDeviceTagFileId = 0xFF02;
inline constexpr std::uint16_t kSoftwareKeyTableId = 0xFF03;
inline constexpr std::uint8_t kOfficerPinKey = 0xF1;
inline constexpr std::uint8_t kUserPinKey = 0xF2;
inline constexpr std::uint8_t kReservePinKey = 0xF3;

enum class SelectTarget { kMf, kDf, kEf };

// SELECT: 9000 or 61xx.
UT_STATUS SelectFile(UT_HANDLE handle, SelectTarget target, std::uint16_t id);

// The short identifier of a private-key file: its identifier's low byte modulo 31
// (short identifiers run from 1 to 30; 0 is "none"). UT_CreateFile gives it and
// UT_ImportSSF33Key on model 3 finds the key file by it, so both use this one rule.
inline std::uint8_t ShortIdOf(std::uint16_t file_id) { return static_cast<std::uint8_t>((file_id & 0xFF) % 31); }

struct EfDescription {
  std::uint16_t id;
  std::uint8_t type, short_id, read_condition, write_condition;
  std::uint16_t size;
};
UT_STATUS CreateEf(UT_HANDLE handle, const EfDescription& ef);

// VERIFY 00 20 00 key-id Lc code.
UT_STATUS VerifyCode(UT_HANDLE handle, std::uint8_t key_id, const PinCode& code);

// Queries the model and derives the code of a PIN for it.
UT_STATUS CodeForToken(UT_HANDLE handle, const char* pin, PinCode& code, TokenModel* model = nullptr);

// WRITE KEY 80 D4 00 00 Lc: key id, key type, four attribute bytes, value.
struct KeyRecord {
  std::uint8_t key_id, key_type;
  std::uint8_t attributes[4];
  std::span<const std::uint8_t> value;
};
UT_STATUS WriteKeyRecord(UT_HANDLE handle, const KeyRecord& record);

// PIN key type byte: 0x9A on model 1, 0x8A on the rest.
std::uint8_t PinKeyType(TokenModel model);

// GET DATA 80 CA 00 tag Le; the status word is left to the caller.
UT_STATUS GetData(UT_HANDLE handle, std::uint8_t tag, std::uint8_t le, ApduReply& reply);

// GET CHALLENGE 00 84 p1 00 le; the status word is left to the caller.
UT_STATUS GetChallenge(UT_HANDLE handle, std::uint8_t p1, std::uint8_t le, ApduReply& reply);
// GET CHALLENGE that must succeed and give exactly le bytes (taking 61xx data).
UT_STATUS FetchChallenge(UT_HANDLE handle, std::uint8_t p1, std::uint8_t le, ApduReply& reply);

// The access-condition rule: refused only when neither byte is 0x0F, 0x11 or 0x13.
bool ConditionsAcceptable(std::uint32_t first, std::uint32_t second);

}  // namespace vexakey::tokenlib