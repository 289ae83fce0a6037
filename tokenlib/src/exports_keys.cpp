// UT_WriteKey: a DES key into the chip's key store, or into the software key table
// on model-1 tokens.
#include <cstring>

#include "card_commands.h"
#include "export_guard.h"
#include "key_table.h"
#include "token_model.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

namespace {

// One row per key type. The length is exact, neither a minimum nor a maximum; record_type and
// first_attribute matter only on the chip path, since the software table stores the type number
// itself.
struct KeyType {
  std::uint32_t length;
  std::uint8_t record_type, first_attribute;
};
// By key type argument 0 to 3; type 3 writes a second record of type 0x15.
constexpr KeyType kKeyTypes[] = {{8, 0x0C, 0x01}, {16, 0x0C, 0x00}, {16, 0x13, 0x00}, {32, 0x14, 0x00}};
constexpr std::uint8_t kSecondHalfType = 0x15;
constexpr std::uint8_t kNoPinVerified = 1;

constexpr std::uint32_t kMaxKeyId = 0xFF;

// The id is still 32 bits wide here; each writer checks it before narrowing. The key is a view of
// the caller's buffer, not a copy.
struct KeyRequest {
  std::uint32_t type;
  std::uint32_t id;
  std::uint8_t use_condition, change_condition;
  std::span<const std::uint8_t> key;
};

// A key whose change condition asks for a PIN may only be replaced once one is verified.
UT_STATUS CheckReplaceable(UT_HANDLE handle, const std::uint8_t* entry) {
  if (entry[2] == 0x0F) return UT_OK;
  ApduReply reply;
  if (UT_STATUS status = GetData(handle, 0x03, 0x02, reply); status != UT_OK) return status;
  return reply.length >= 2 && reply.data[1] == kNoPinVerified ? UT_ERR_KEY_LOCKED : UT_OK;
}

UT_STATUS WriteSoftwareKey(UT_HANDLE handle, const KeyRequest& request) {
  if (request.type > 1) return UT_ERR_MODEL_UNSUPPORTED;
  if (request.id > kMaxKeyId) return UT_ERR_KEY_ID;
  KeyTable table;
  if (UT_STATUS status = table.Load(handle); status != UT_OK) return status;
  std::optional<std::size_t> index = table.Find(static_cast<std::uint8_t>(request.id));
  if (index) {
    // The old entry's change condition decides, so this has to run before the entry is overwritten
    // below.
    if (UT_STATUS status = CheckReplaceable(handle, table.Entry(*index)); status != UT_OK) return status;
  } else {
    index = table.FirstFree();
    if (!index) return UT_ERR_TABLE_FULL;
  }
  std::uint8_t* entry = table.Entry(*index);
  // Clearing the whole entry first keeps an 8-byte key from being followed by the last 8 bytes of
  // a 16-byte key it replaces.
  std::memset(entry, 0xFF, kKeyEntrySize);
  entry[0] = static_cast<std::uint8_t>(request.id);
  entry[1] = request.use_condition;
  entry[2] = request.change_condition;
  entry[3] = static_cast<std::uint8_t>(request.type);
  std::memcpy(entry + 4, request.key.data(), request.key.size());
  // Until here only the copy in memory has changed; every earlier return leaves the token's table
  // as it was.
  return table.Store(handle);
}

UT_STATUS WriteChipKey(UT_HANDLE handle, const KeyRequest& request) {
  // The record carries one byte of identifier: a larger one would silently replace
  // another key.
  if (request.id > kMaxKeyId) return UT_ERR_KEY_ID;
  const KeyType& type = kKeyTypes[request.type];
  // An 8-byte or 16-byte key goes out whole; of a 32-byte key this is bytes 0 to 15, and
  // subspan(16) below takes 16 to 31.
  const auto first = request.key.first(std::min<std::size_t>(request.key.size(), 16));
  const std::uint8_t attributes[4] = {type.first_attribute, 0xFF, request.use_condition, request.change_condition};
  KeyRecord record{static_cast<std::uint8_t>(request.id), type.record_type, {}, first};
  std::memcpy(record.attributes, attributes, sizeof attributes);
  // The second half is sent only once the first was accepted, and reuses its id and attributes.
  if (UT_STATUS status = WriteKeyRecord(handle, record); status != UT_OK || request.type != 3) return status;
  record.key_type = kSecondHalfType;
  record.value = request.key.subspan(16);
  return WriteKeyRecord(handle, record);
}

}  // namespace

extern "C" {

UT_STATUS UT_CALL UT_WriteKey(UT_HANDLE handle, uint32_t keyType, uint32_t keyId, uint32_t useCondition,
                              uint32_t changeCondition, const uint8_t* key, uint32_t keyLength) {
  // Must precede the next line, which indexes kKeyTypes with keyType.
  if (keyType > 3 || !key) return ERROR_INVALID_PARAMETER;
  if (keyLength != kKeyTypes[keyType].length) return UT_ERR_KEY_TYPE_LENGTH;
  // Checked as 32-bit values, because the casts into KeyRequest keep just the low byte.
  if (!ConditionsAcceptable(useCondition, changeCondition)) return ERROR_INVALID_PARAMETER;
  return Guarded([&] {
    TokenModel model = UT_MODEL_NONE;
    if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
    const KeyRequest request{keyType, keyId, static_cast<std::uint8_t>(useCondition),
                             static_cast<std::uint8_t>(changeCondition), {key, keyLength}};
    return model == UT_MODEL_1 ? WriteSoftwareKey(handle, request) : WriteChipKey(handle, request);
  });
}

}  // extern "C"
