// RSA exports: key pairs generated on the chip, public keys in and out as DER, and
// the chip's raw RSA operations with the paddings added and removed here.
#include <cstring>

#include "card_commands.h"
#include "export_guard.h"
#include "file_io.h"
#include "rsa_padding.h"
#include "vexakey/tokenlib/rsa_public_key.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

namespace {

constexpr UT_STATUS kEncodingFailed = 1;
// Given back by UT_ImportPubKey for input that does not decode; a key that decodes to the wrong
// size gets UT_ERR_DATA_LENGTH instead.
constexpr UT_STATUS kDecodingFailed = 49;
// INS bytes. Encryption and verification run with the public key, signing and decryption with the
// private one.
constexpr std::uint8_t kPublicOperation = 0xC4, kPrivateOperation = 0xC6;

// Names the pair of operations, not the direction: decryption passes kEncrypt and verification
// kSign, so that both sides of a pair map a type to the same padding.
enum class Use { kEncrypt, kSign };

// Padding types: 1 PKCS#1 v1.5, 3 none, 4 OAEP (encryption only); 2 is accepted by no
// operation.
std::optional<Padding> PaddingFor(std::uint32_t type, Use use) {
  if (type == 1) return use == Use::kEncrypt ? Padding::kEncryption : Padding::kSignature;
  if (type == 3) return Padding::kNone;
  // For a signature, type 4 falls through to nullopt, which the exports turn into
  // UT_ERR_PADDING_TYPE.
  if (type == 4 && use == Use::kEncrypt) return Padding::kOaep;
  return std::nullopt;
}

// 80 C4/C6 id 80 and the 128-byte block.
UT_STATUS RawOperation(UT_HANDLE handle, std::uint8_t ins, std::uint32_t file_id, std::span<const std::uint8_t> block,
                       ApduReply& reply) {
  // Tested before the id is split over P1 and P2, which hold 16 bits: 0x1234 goes as 0x12 and
  // 0x34.
  if (file_id > kMaxFileId) return UT_ERR_FILE_ID;
  Apdu command(0x80, ins, static_cast<std::uint8_t>(file_id >> 8), static_cast<std::uint8_t>(file_id));
  command.AddByte(static_cast<std::uint8_t>(kRsaBlock)).Add(block);
  return ExchangeForData(handle, command, reply);
}

// Pads the input and has the chip transform the block (encryption, signing).
UT_STATUS PadAndTransform(UT_HANDLE handle, std::uint8_t ins, std::uint32_t file_id, Padding padding,
                          const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                          std::uint32_t* count) {
  RsaBlock block;
  // Padding comes first, so input that cannot be padded fails without a command to the chip.
  if (!AddPadding(padding, {input, length}, block)) return UT_ERR_RSA_PADDING;
  ApduReply reply;
  if (UT_STATUS status = RawOperation(handle, ins, file_id, block.view(), reply); status != UT_OK) return status;
  // On entry *count is the capacity of output. A longer reply is refused, not cut, and *count then
  // keeps its value.
  if (reply.length > *count) return UT_ERR_DEVICE_RESPONSE;
  std::memcpy(output, reply.data, reply.length);
  *count = reply.length;
  return UT_OK;
}

// Has the chip transform the block and takes the data out of the result
// (decryption, verification).
UT_STATUS TransformAndUnpad(UT_HANDLE handle, std::uint8_t ins, std::uint32_t file_id, Padding padding,
                            const std::uint8_t* input, std::uint8_t* output, std::uint32_t* count) {
  ApduReply reply;
  // Reads exactly kRsaBlock bytes from input without a length of its own; both callers must have
  // checked it.
  if (UT_STATUS status = RawOperation(handle, ins, file_id, {input, kRsaBlock}, reply); status != UT_OK) {
    return status;
  }
  RsaBlock data;
  if (!RemovePadding(padding, reply.view(), data)) return UT_ERR_RSA_PADDING;
  // A null output asks for the size only. The chip still does the whole operation, as the data
  // length is known only once the padding is off.
  if (output) {
    if (*count < data.size()) return UT_ERR_PARAM;
    std::memcpy(output, data.view().data(), data.size());
  }
  *count = static_cast<std::uint32_t>(data.size());
  return UT_OK;
}

// Input length against the padding; type 3 wants exactly one block.
bool InputFits(Padding padding, std::uint32_t length) {
  return padding == Padding::kNone ? length == kRsaBlock : length <= MaxPaddedInput(padding);
}

UT_STATUS ReadPublicKeyFile(UT_HANDLE handle, std::uint32_t file_id, RsaPublicKey& key) {
  if (file_id > kMaxFileId) return UT_ERR_FILE_ID;
  // Selecting comes first because ReadChunked works on the selected file. It refuses short answers
  // by default, so the image is complete when it is decoded, and key is set only on success.
  if (UT_STATUS status = SelectFile(handle, SelectTarget::kEf, static_cast<std::uint16_t>(file_id)); status != UT_OK) {
    return status;
  }
  std::array<std::uint8_t, kPublicKeyFileSize> image{};
  std::uint32_t count = 0;
  if (UT_STATUS status = ReadChunked(handle, 0, image, &count); status != UT_OK) return status;
  key = KeyFromPublicKeyFile(image);
  return UT_OK;
}

}  // namespace

extern "C" {

UT_STATUS UT_CALL UT_GenerateRSA(UT_HANDLE handle, uint32_t firstFileId, uint32_t secondFileId) {
  if (firstFileId > kMaxFileId || secondFileId > kMaxFileId) return UT_ERR_FILE_ID;
  return Guarded([&] {
    UT_STATUS status = UT_OK;
    // P2 0x00 is tried first, 0x01 only after status word 0x6A82. If the second form fails too,
    // its status is the one returned.
    for (std::uint8_t p2 : {std::uint8_t{0x00}, std::uint8_t{0x01}}) {
      Apdu command(0x80, 0x46, 0x00, p2);
      // Four data bytes: the second file id goes ahead of the first.
      command.AddByte(0x04).AddWord(secondFileId).AddWord(firstFileId);
      ApduReply reply;
      status = Exchange(handle, command, reply);
      // "File not found" asks for the second form of the command.
      if (reply.sw != 0x6A82) break;
    }
    return status;
  });
}

UT_STATUS UT_CALL UT_ExportPubKey(UT_HANDLE handle, uint32_t fileId, uint8_t* der, uint32_t* derLength) {
  if (!derLength) return UT_ERR_PARAM;
  return Guarded([&] {
    RsaPublicKey key;
    if (UT_STATUS status = ReadPublicKeyFile(handle, fileId, key); status != UT_OK) return status;
    const auto encoded = EncodeRsaPublicKey(key);
    if (encoded.empty()) return kEncodingFailed;
    // A null der is a size query: the needed length goes into *derLength. The key is read and
    // encoded even so.
    if (der) {
      // The count is the output's capacity: an encoding never runs past it.
      if (*derLength < encoded.size()) return UT_ERR_BUFFER_TOO_SMALL;
      std::memcpy(der, encoded.data(), encoded.size());
    }
    *derLength = static_cast<std::uint32_t>(encoded.size());
    return UT_OK;
  });
}

UT_STATUS UT_CALL UT_ImportPubKey(UT_HANDLE handle, uint32_t fileId, const uint8_t* der, uint32_t derLength) {
  if (!der) return UT_ERR_PARAM;
  return Guarded([&] {
    RsaPublicKey key;
    // Decoding comes before the file id check and the first command, so bad DER is reported first
    // and leaves the token untouched.
    switch (DecodeRsaPublicKey({der, derLength}, key)) {
      case DerResult::kUndecodable: return kDecodingFailed;
      case DerResult::kWrongSize: return UT_ERR_DATA_LENGTH;
      case DerResult::kOk: break;
    }
    if (fileId > kMaxFileId) return UT_ERR_FILE_ID;
    if (UT_STATUS status = SelectFile(handle, SelectTarget::kEf, static_cast<std::uint16_t>(fileId));
        status != UT_OK) {
      return status;
    }
    const auto image = PublicKeyFileImage(key);
    std::uint32_t count = 0;
    if (UT_STATUS status = WriteChunked(handle, 0, image, &count); status != UT_OK) return status;
    return count == image.size() ? UT_OK : UT_ERR_WRITE_COUNT;
  });
}

UT_STATUS UT_CALL UT_RSAEncrypt(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* input,
                                uint32_t length, uint8_t* output, uint32_t* count) {
  const auto padding = PaddingFor(type, Use::kEncrypt);
  if (!padding) return UT_ERR_PADDING_TYPE;
  if (!InputFits(*padding, length)) return UT_ERR_DATA_LENGTH;
  if (!input || !count) return UT_ERR_PARAM;
  // The size query is answered without the chip, since a raw result is one block. Type, length and
  // input must be valid even for this.
  if (!output) {
    *count = kRsaBlock;
    return UT_OK;
  }
  if (*count < kRsaBlock) return UT_ERR_BUFFER_TOO_SMALL;
  return Guarded(
      [&] { return PadAndTransform(handle, kPublicOperation, fileId, *padding, input, length, output, count); });
}

UT_STATUS UT_CALL UT_SignData(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* input, uint32_t length,
                              uint8_t* output, uint32_t* count) {
  const auto padding = PaddingFor(type, Use::kSign);
  if (!padding) return UT_ERR_PADDING_TYPE;
  if (!InputFits(*padding, length)) return UT_ERR_DATA_LENGTH;
  if (!input || !count) return UT_ERR_PARAM;
  if (!output) {
    *count = kRsaBlock;
    return UT_OK;
  }
  // A short capacity is UT_ERR_PARAM here but UT_ERR_BUFFER_TOO_SMALL in UT_RSAEncrypt; callers
  // see the difference.
  if (*count < kRsaBlock) return UT_ERR_PARAM;
  return Guarded(
      [&] { return PadAndTransform(handle, kPrivateOperation, fileId, *padding, input, length, output, count); });
}

UT_STATUS UT_CALL UT_RSADecrypt(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* input,
                                uint32_t length, uint8_t* output, uint32_t* count) {
  const auto padding = PaddingFor(type, Use::kEncrypt);
  if (!padding) return UT_ERR_PADDING_TYPE;
  if (!input || !count) return UT_ERR_PARAM;
  // Ciphertext is one whole block for every padding type; TransformAndUnpad relies on this.
  if (length != kRsaBlock) return UT_ERR_DATA_LENGTH;
  return Guarded([&] { return TransformAndUnpad(handle, kPrivateOperation, fileId, *padding, input, output, count); });
}

// Does not compare anything: it recovers the data that was signed and hands it out. UT_OK means
// that the chip answered and the padding came off, so the caller must compare the output with the
// expected data.
UT_STATUS UT_CALL UT_VerifyData(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* signature,
                                uint32_t length, uint8_t* output, uint32_t* count) {
  const auto padding = PaddingFor(type, Use::kSign);
  if (!padding) return UT_ERR_PADDING_TYPE;
  if (!signature || !count) return UT_ERR_PARAM;
  if (length != kRsaBlock) return UT_ERR_DATA_LENGTH;
  return Guarded(
      [&] { return TransformAndUnpad(handle, kPublicOperation, fileId, *padding, signature, output, count); });
}

}  // extern "C"
