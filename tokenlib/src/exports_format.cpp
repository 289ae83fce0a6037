// Format and erase: a token built fresh, and a token wiped back to a blank chip.
#include <cstring>
#include <vector>

#include "card_commands.h"
#include "des_cipher.h"
#include "export_guard.h"
#include "file_io.h"
#include "library_settings.h"
#include "token_model.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

namespace {

// Fifteen is the most a half byte holds. RetryCounter turns 10 into 0xAA and 15 into 0xFF, while
// 16 would spill into the high half and give 0x10.
constexpr std::uint32_t kMaxRetries = 15;
constexpr std::uint8_t kMfName[] = {0x11, 0x22, 0x33, 0x44, 0x55};
constexpr std::uint16_t kKeyFileSize = 8960;
constexpr std::uint16_t kDeviceTagFileSize = 255;
// The label follows its 2-byte length in the device tag file; a longer one would be
// refused by the chip halfway through the format, so it is refused before it starts.
constexpr std::size_t kMaxLabel = kDeviceTagFileSize - 2;
constexpr std::uint16_t kKeyTableSize = 200;

// Holds plain pointers to the caller's strings, which is enough because Format finishes before
// UT_Format returns.
struct FormatRequest {
  const char* label;
  const char* officer_pin;
  const char* user_pin;
  std::uint8_t officer_retries, user_retries;
};

// The MAC covers the 11 bytes of header and name, and only its first four bytes are sent. Lc is
// therefore 5 + 10 = 15: six header bytes, five name bytes and four MAC bytes. The padding DesMac
// adds is not transmitted.
UT_STATUS CreateMf(UT_HANDLE handle) {
  std::vector<std::uint8_t> data = {0x3F, 0x00, 0x38, 0x00, 0x0F, 0x13};
  data.insert(data.end(), std::begin(kMfName), std::end(kMfName));
  const MacKey key = MfMacKey();
  std::uint8_t mac[8];
  if (!DesMac(key, data, mac)) return UT_ERR_NO_MEMORY;
  Apdu command(0x80, 0xE0, 0x00, 0x00);
  command.AddByte(static_cast<std::uint8_t>(sizeof kMfName + 10)).Add(data).Add({mac[0], mac[1], mac[2], mac[3]});
  ApduReply reply;
  return Exchange(handle, command, reply);
}

// The retry byte: maximum in the high nibble, tries left in the low one.
std::uint8_t RetryCounter(std::uint8_t tries) { return static_cast<std::uint8_t>(tries * 16 + tries); }

UT_STATUS WritePinKeys(UT_HANDLE handle, TokenModel model, const FormatRequest& request) {
  // This string must outlive the loop, because the third table row keeps a pointer into it.
  const std::string reserve = ReservePin();
  struct PinKey {
    std::uint8_t id;
    const char* pin;
    std::uint8_t attributes[4];
  } keys[] = {
      {kOfficerPinKey, request.officer_pin, {0x13, RetryCounter(request.officer_retries), 0x0F, 0x1F}},
      {kUserPinKey, request.user_pin, {0x11, RetryCounter(request.user_retries), 0x0F, 0x13}},
      {kReservePinKey, reserve.c_str(), {0x1F, 0xFF, 0x0F, 0xF0}},
  };
  for (const PinKey& key : keys) {
    PinCode code;
    if (UT_STATUS status = DerivePinCode(key.pin, PinCodeLength(model), code); status != UT_OK) return status;
    // record.value is only a view of code, so the record has to be written before code goes out of
    // scope at the end of the round.
    KeyRecord record{key.id, PinKeyType(model), {}, code.view()};
    std::memcpy(record.attributes, key.attributes, sizeof record.attributes);
    if (UT_STATUS status = WriteKeyRecord(handle, record); status != UT_OK) return status;
  }
  return UT_OK;
}

// Writes data at offset; a write that reports fewer bytes than asked is an error.
UT_STATUS WriteAll(UT_HANDLE handle, std::uint32_t offset, std::span<const std::uint8_t> data) {
  std::uint32_t written = 0;
  if (UT_STATUS status = WriteChunked(handle, offset, data, &written); status != UT_OK) return status;
  return written == data.size() ? UT_OK : UT_ERR_WRITE_COUNT;
}

// Creates the tag file and fills it without a SelectFile between. The writes carry no file id, so
// they depend on the new file being the current one on the token.
UT_STATUS WriteDeviceTag(UT_HANDLE handle, const char* label) {
  if (UT_STATUS status = CreateEf(handle, {kDeviceTagFileId, 0, 0, 0x0F, 0x11, kDeviceTagFileSize}); status != UT_OK) {
    return status;
  }
  const std::size_t length = std::strlen(label);
  // The length is stored high byte first: the label ABC gives 00 03 and then its three characters
  // at offset 2.
  const std::uint8_t prefix[] = {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  if (UT_STATUS status = WriteAll(handle, 0, prefix); status != UT_OK) return status;
  // An empty label leaves just the two length bytes and skips a write of no data.
  if (length == 0) return UT_OK;
  return WriteAll(handle, 2, {reinterpret_cast<const std::uint8_t*>(label), length});
}

UT_STATUS CreateSoftwareKeyTable(UT_HANDLE handle) {
  if (UT_STATUS status = CreateEf(handle, {kSoftwareKeyTableId, 0, 0, 0x0F, 0x0F, kKeyTableSize}); status != UT_OK) {
    return status;
  }
  // The whole file is filled with 0xFF, so the table starts from known contents and not from
  // whatever the new file holds.
  const std::vector<std::uint8_t> empty(kKeyTableSize, 0xFF);
  return WriteAll(handle, 0, empty);
}

UT_STATUS Activate(UT_HANDLE handle) {
  Apdu activate(0x00, 0x44, 0x00, 0x00);
  activate.AddByte(0x00);
  ApduReply reply;
  return Exchange(handle, activate, reply);
}

// The order matters: the MF comes first, and the key file must exist before WritePinKeys stores
// records. Activate comes last, once everything is written. The first failure ends the run with
// its status, and nothing already created is undone, so the token can be left partly built.
UT_STATUS Format(UT_HANDLE handle, const FormatRequest& request) {
  if (UT_STATUS status = CreateMf(handle); status != UT_OK) return status;
  if (UT_STATUS status = CreateEf(handle, {kKeyFileId, 9, 0, 0x0F, 0x0F, kKeyFileSize}); status != UT_OK) return status;
  TokenModel model = UT_MODEL_NONE;
  // The model decides the PIN code length and key type in WritePinKeys, so it must be known before
  // that call.
  if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
  if (UT_STATUS status = WritePinKeys(handle, model, request); status != UT_OK) return status;
  if (UT_STATUS status = WriteDeviceTag(handle, request.label); status != UT_OK) return status;
  // Only model 1 gets this file, matching UT_DESCrypt, which takes DES keys from the key table on
  // that model alone.
  if (model == UT_MODEL_1) {
    if (UT_STATUS status = CreateSoftwareKeyTable(handle); status != UT_OK) return status;
  }
  return Activate(handle);
}

}  // namespace

extern "C" {

// Refuses bad arguments before the first command, since Format cannot roll back once it has begun.
UT_STATUS UT_CALL UT_Format(UT_HANDLE handle, const char* label, const char* officerPin, const char* userPin,
                            uint32_t officerRetries, uint32_t userRetries) {
  if (!label || !officerPin || !userPin) return UT_ERR_PARAM;
  // strnlen looks at no more than 254 characters, so a label of 253 passes and an overlong one is
  // refused without being read to its end.
  if (::strnlen(label, kMaxLabel + 1) > kMaxLabel) return UT_ERR_LABEL_LENGTH;
  if (!PinLengthValid(officerPin) || !PinLengthValid(userPin)) return UT_ERR_PIN_LENGTH;
  // Only the low byte of a retry count is looked at.
  const auto officer = static_cast<std::uint8_t>(officerRetries), user = static_cast<std::uint8_t>(userRetries);
  // The test sees the low byte alone: 0x105 counts as 5 and passes, while 16 is refused.
  if (officer > kMaxRetries || user > kMaxRetries) return UT_ERR_RETRY_COUNT;
  return Guarded([&] { return Format(handle, {label, officerPin, userPin, officer, user}); });
}

// The officer PIN has to be verified first; if the derivation or the check fails, its status is
// returned and the erase command is never sent.
UT_STATUS UT_CALL UT_Erase(UT_HANDLE handle, const char* officerPin) {
  if (!officerPin) return UT_ERR_PARAM;
  return Guarded([&] {
    PinCode code;
    if (UT_STATUS status = CodeForToken(handle, officerPin, code); status != UT_OK) return status;
    if (UT_STATUS status = VerifyCode(handle, kOfficerPinKey, code); status != UT_OK) return status;
    Apdu erase(0x00, 0xE4, 0x00, 0x00);
    // The command is the 00 E4 that DeleteFile uses, but with Lc 0 and no file id.
    erase.AddByte(0x00);
    ApduReply reply;
    // Unlike DeleteFile, a 61xx status counts as success here too.
    return Exchange(handle, erase, reply, SuccessRule::k9000Or61xx);
  });
}

}  // extern "C"
