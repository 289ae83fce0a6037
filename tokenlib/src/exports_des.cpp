// UT_DESCrypt: DES on the token (APDU or HID channel), or in the library for model-1
// tokens, whose DES keys live in the software key table.
#include <cstring>

#include "bulk_apdu.h"
#include "channel.h"
#include "des_cipher.h"
#include "export_guard.h"
#include "hid_channel.h"
#include "key_table.h"
#include "secret.h"
#include "token_model.h"
#include "vexakey/base/des_ecb.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

namespace {

// Callers pass these values as the mode argument of UT_DESCrypt; they are not the bytes sent to
// the token, which TokenDes maps separately.
constexpr std::uint32_t kEncrypt = 1, kDecrypt = 2;
constexpr std::size_t kDesBlock = 8;
constexpr BulkRules kDesApdu = {128, 256, false};

UT_STATUS SoftwareDes(UT_HANDLE handle, std::uint8_t key_id, std::uint32_t direction,
                      std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  // Only the two directions exist; anything else is refused rather than guessed.
  if (direction != kEncrypt && direction != kDecrypt) return UT_ERR_CIPHER_MODE;
  KeyTable table;
  if (UT_STATUS status = table.Load(handle); status != UT_OK) return status;
  const auto index = table.Find(key_id);
  if (!index) return UT_ERR_KEY_NOT_FOUND;
  const std::uint8_t* entry = table.Entry(*index);
  Secret<16> key;
  key.resize(entry[3] == 1 ? 16 : 8);
  std::memcpy(key.data(), entry + 4, key.size());
  return vexakey::base::DesEcb(key.view(), direction == kEncrypt, in, out) ? UT_OK : UT_ERR_NO_MEMORY;
}

UT_STATUS TokenDes(UT_HANDLE handle, TokenModel model, std::uint8_t key_id, std::uint32_t direction,
                   std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  // A bad mode gives UT_ERR_OPERATION on this path but UT_ERR_CIPHER_MODE in SoftwareDes.
  if (direction != kEncrypt && direction != kDecrypt) return UT_ERR_OPERATION;
  Channel channel = Channel::kApdu;
  if (UT_STATUS status = DecideChannel(handle, model, &channel); status != UT_OK) return status;
  // P1 carries the direction, 0x00 to encrypt and 0x01 to decrypt, and P2 the key id.
  const std::uint8_t header[4] = {0x80, 0xF8, static_cast<std::uint8_t>(direction == kEncrypt ? 0x00 : 0x01), key_id};
  if (channel == Channel::kHid) return RunHidBlocks(handle, header, HidLengthField::kThreeBytes, in, out);
  return RunApduBlocks(handle, header, in, out, kDesApdu);
}

}  // namespace

extern "C" {

UT_STATUS UT_CALL UT_DESCrypt(UT_HANDLE handle, uint32_t keyId, uint32_t mode, const uint8_t* input, uint32_t length,
                              uint8_t* output, uint32_t* outputLength) {
  if (!input) return ERROR_INVALID_PARAMETER;
  if (length % kDesBlock != 0) return UT_ERR_BLOCK_LENGTH;
  if (!outputLength) return ERROR_INVALID_PARAMETER;
  // A null output asks for the size: 24 input bytes answer 24, as no padding is added. This comes
  // before the key id and handle are looked at, but input must be non-null even here.
  if (!output) {
    *outputLength = length;
    return UT_OK;
  }
  if (*outputLength < length) return UT_ERR_BUFFER_TOO_SMALL;
  // The key identifier is one byte on the token and in the key table.
  if (keyId > 0xFF) return UT_ERR_KEY_ID;
  return Guarded([&] {
    TokenModel model = UT_MODEL_NONE;
    if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
    const std::span<const std::uint8_t> in(input, length);
    const std::span<std::uint8_t> out(output, length);
    const auto key_id = static_cast<std::uint8_t>(keyId);
    const UT_STATUS status = model == UT_MODEL_1 ? SoftwareDes(handle, key_id, mode, in, out)
                                                 : TokenDes(handle, model, key_id, mode, in, out);
    // On failure *outputLength still holds the caller's capacity.
    if (status == UT_OK) *outputLength = length;
    return status;
  });
}

}  // extern "C"
