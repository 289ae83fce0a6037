// Utilities: hex conversion, digests, random bytes from the chip, the device tag.
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "card_commands.h"
#include "export_guard.h"
#include "file_io.h"
#include "token_model.h"
#include "vexakey/base/hex.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

namespace {

constexpr std::uint32_t kMaxDeviceTag = 255;

// out has no stated size: it must hold 16 bytes for MD5 and 20 for SHA-1. Null data is refused
// even when length is 0.
UT_STATUS Digest(const EVP_MD* md, const uint8_t* data, uint32_t length, uint8_t* out) {
  if (!data || !out) return ERROR_INVALID_PARAMETER;
  return EVP_Digest(data, length, out, nullptr, md, nullptr) == 1 ? UT_OK : UT_ERR_NO_MEMORY;
}

// Random bytes come from GET CHALLENGE in units the chip can give at once.
UT_STATUS RandomUnit(UT_HANDLE handle, TokenModel model, std::uint8_t* unit) {
  if (model == UT_MODEL_1) {
    *unit = 20;
    return UT_OK;
  }
  ApduReply probe;
  // Asks for 16 bytes as a trial and throws them away. A status word other than 0x9000 is not an
  // error here; it selects 8 bytes at a time.
  if (UT_STATUS status = GetChallenge(handle, 0x00, 0x10, probe); status != UT_OK) return status;
  *unit = probe.sw == 0x9000 ? 16 : 8;
  return UT_OK;
}

UT_STATUS GenRandom(UT_HANDLE handle, uint8_t* out, uint32_t count) {
  ApduReply reply;
  // One command yields these sizes, so the model query and the trial are spared.
  if (count == 4 || count == 8) {
    if (UT_STATUS status = FetchChallenge(handle, 0x00, static_cast<std::uint8_t>(count), reply); status != UT_OK) {
      return status;
    }
    std::memcpy(out, reply.data, count);
    return UT_OK;
  }
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
  std::uint8_t unit = 0;
  if (UT_STATUS status = RandomUnit(handle, model, &unit); status != UT_OK) return status;
  const std::uint8_t p1 = model == UT_MODEL_1 ? 0x01 : 0x00;
  // Whole units are fetched and the surplus of the last is dropped: with count 20 and unit 8, done
  // runs 0, 8, 16 and the last round copies 4 bytes. A count of 0 copies nothing.
  for (std::uint32_t done = 0; done < count; done += unit) {
    if (UT_STATUS status = FetchChallenge(handle, p1, unit, reply); status != UT_OK) return status;
    std::memcpy(out + done, reply.data, std::min<std::uint32_t>(unit, count - done));
  }
  return UT_OK;
}

UT_STATUS ReadDeviceTag(UT_HANDLE handle, char* label) {
  if (UT_STATUS status = SelectFile(handle, SelectTarget::kEf, kDeviceTagFileId); status != UT_OK) return status;
  // A tag that is not there in full, prefix or label, is UT_ERR_TAG_LENGTH.
  std::uint8_t prefix[2];
  std::uint32_t count = 0;
  // kEndsTheRead turns a too short file into a small count, tested next, instead of
  // UT_ERR_DEVICE_RESPONSE.
  if (UT_STATUS status = ReadChunked(handle, 0, prefix, &count, ShortPiece::kEndsTheRead); status != UT_OK) {
    return status;
  }
  if (count < 2) return UT_ERR_TAG_LENGTH;
  // High byte first: 00 0C is a label of 12 bytes, 01 00 would be 256 and is refused.
  const std::uint32_t length = (std::uint32_t{prefix[0]} << 8) | prefix[1];
  // The caller's buffer holds a label of up to 255 bytes and its NUL.
  if (length > kMaxDeviceTag) return UT_ERR_TAG_LENGTH;
  std::uint8_t text[kMaxDeviceTag];
  if (UT_STATUS status = ReadChunked(handle, 2, {text, length}, &count, ShortPiece::kEndsTheRead); status != UT_OK) {
    return status;
  }
  if (count < length) return UT_ERR_TAG_LENGTH;
  // label is written only now, so a failure leaves it unchanged. Length 0 gives an empty string.
  std::memcpy(label, text, length);
  label[length] = '\0';
  return UT_OK;
}

}  // namespace

extern "C" {

UT_STATUS UT_CALL UT_HexToStr(const uint8_t* bytes, uint32_t count, char* text) {
  if (!bytes || !text) return UT_ERR_PARAM;
  for (uint32_t i = 0; i < count; ++i) {
    text[2 * i] = vexakey::base::HexDigit(bytes[i] >> 4, vexakey::base::HexCase::kUpper);
    text[2 * i + 1] = vexakey::base::HexDigit(bytes[i], vexakey::base::HexCase::kUpper);
  }
  return UT_OK;
}

UT_STATUS UT_CALL UT_StrToHex(const char* text, uint32_t length, uint8_t* bytes) {
  if (!text || !bytes) return UT_ERR_PARAM;
  // An odd length reads as if a '0' stood in front.
  const bool odd = length % 2 != 0;
  const std::uint64_t digits = std::uint64_t{length} + (odd ? 1 : 0);
  auto digit_at = [&](std::uint64_t i) { return odd ? (i == 0 ? '0' : text[i - 1]) : text[i]; };
  for (std::uint64_t i = 0; i < digits; i += 2) {
    const int high = vexakey::base::HexDigitValue(digit_at(i)), low = vexakey::base::HexDigitValue(digit_at(i + 1));
    if (high < 0 || low < 0) return UT_ERR_HEX_DIGIT;
    bytes[i / 2] = static_cast<uint8_t>(high * 16 + low);
  }
  return UT_OK;
}

// The handle is not used; the digest is computed in software, without the token.
UT_STATUS UT_CALL UT_MD5(UT_HANDLE, const uint8_t* data, uint32_t length, uint8_t* digest) {
  return Guarded([&] { return Digest(EVP_md5(), data, length, digest); });
}

UT_STATUS UT_CALL UT_SHA1(UT_HANDLE, const uint8_t* data, uint32_t length, uint8_t* digest) {
  return Guarded([&] { return Digest(EVP_sha1(), data, length, digest); });
}

UT_STATUS UT_CALL UT_GenRandom(UT_HANDLE handle, uint8_t* out, uint32_t count) {
  if (!out) return ERROR_INVALID_PARAMETER;
  return Guarded([&] { return GenRandom(handle, out, count); });
}

UT_STATUS UT_CALL UT_GetDeviceTag(UT_HANDLE handle, char* label) {
  if (!label) return UT_ERR_PARAM;
  return Guarded([&] { return ReadDeviceTag(handle, label); });
}

}  // extern "C"
