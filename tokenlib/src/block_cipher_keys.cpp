#include <cstring>
#include <initializer_list>

#include "block_cipher.h"
#include "card_commands.h"
#include "token_model.h"
#include "vexakey/tokenlib/rsa_public_key.h"

namespace vexakey::tokenlib {

namespace {

constexpr std::uint32_t kBlob = 128;
// Key ids 241 to 255 can be installed but are refused by ExportInstalledKey.
constexpr std::uint32_t kMaxInstallId = 255, kMaxExportInstalledId = 240;

bool ModelIn(TokenModel model, std::initializer_list<TokenModel> models) {
  for (TokenModel m : models) {
    if (m == model) return true;
  }
  return false;
}

// The model check every key operation starts with.
UT_STATUS RequireModel(UT_HANDLE h, std::initializer_list<TokenModel> models, TokenModel* found = nullptr) {
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = QueryModel(h, &model); status != UT_OK) return status;
  // The model is stored even when it is then refused; callers use it to choose between command
  // forms.
  if (found) *found = model;
  return ModelIn(model, models) ? UT_OK : UT_ERR_MODEL_FUNCTION;
}

// Sends a command whose answer is a 128-byte key blob.
UT_STATUS BlobCommand(UT_HANDLE h, const Apdu& command, ApduReply& reply) {
  if (UT_STATUS status = ExchangeForData(h, command, reply); status != UT_OK) return status;
  // The exact length matters because HandOut copies 128 bytes without looking at reply.length.
  return reply.length == kBlob ? UT_OK : UT_ERR_EXPORT_LENGTH;
}

// Copies a blob to the caller's output.
UT_STATUS HandOut(const ApduReply& reply, uint8_t* out, uint32_t* count) {
  if (*count < kBlob) return UT_ERR_BUFFER_TOO_SMALL;
  std::memcpy(out, reply.data, kBlob);
  *count = kBlob;
  return UT_OK;
}

// Header, then the public key's exponent (4 bytes) and modulus (128 bytes).
UT_STATUS WrapUnderPublicKey(UT_HANDLE h, std::uint8_t ins, std::uint8_t p1, const uint8_t* der,
                             uint32_t der_length, ApduReply& reply) {
  RsaPublicKey key;
  // A missing key and one that does not decode give the same status, and nothing is sent in either
  // case.
  if (!der || DecodeRsaPublicKey({der, der_length}, key) != DerResult::kOk) return UT_ERR_DATA_LENGTH;
  Apdu command(0x90, ins, p1, 0x00);
  // 0x84 is the data length, 132: 4 bytes of exponent and 128 of modulus.
  command.AddByte(0x84).Add(key.exponent).Add(key.modulus);
  return BlobCommand(h, command, reply);
}

// Fetches random bytes through FetchChallenge and sends them back as the key. The key therefore
// passes through host memory, in the reply and in the command, and both wipe their buffers when
// they go out of scope.
UT_STATUS LoadRandomKey(const CipherFamily& f, UT_HANDLE h) {
  ApduReply random;
  if (UT_STATUS status = FetchChallenge(h, 0x00, f.model3_key_length, random); status != UT_OK) return status;
  // The key goes in with its own length, so the chip can tell the 16- from the
  // 32-byte form.
  Apdu load(0x90, f.key_ins, 0x02, 0x00);
  load.AddByte(f.model3_key_length).Add(random.view());
  ApduReply reply;
  return Exchange(h, load, reply);
}

// Writes one all-zero 16-byte record for each type of the family, so SSF33 gets one record and
// SCB2 two. The first failure ends the loop, and records already written stay on the token.
UT_STATUS WritePlaceholders(const CipherFamily& f, UT_HANDLE h, std::uint8_t key_id, std::uint32_t use,
                            std::uint32_t change) {
  static const std::uint8_t kZeros[16] = {};
  for (std::uint8_t type : f.placeholder_types) {
    KeyRecord record{key_id, type, {0x00, 0xFF, static_cast<std::uint8_t>(use), static_cast<std::uint8_t>(change)},
                     kZeros};
    if (UT_STATUS status = WriteKeyRecord(h, record); status != UT_OK) return status;
  }
  return UT_OK;
}

}  // namespace

const CipherFamily& Ssf33() {
  static const CipherFamily family{0x01, 0xF2, 0xF4, 0xF0, 0x00, 16, {0x13}, HidLengthField::kThreeBytes};
  return family;
}

// ImportKey recognises this family by its address, so callers must pass this object itself; a copy
// would take the SSF33 path.
const CipherFamily& Scb2() {
  static const CipherFamily family{0x02, 0xFC, 0xF6, 0xEC, 0x04, 32, {0x14, 0x15}, HidLengthField::kFiveBytes};
  return family;
}

// Type 1 creates a key that stays in the token, and ignores der, out and count. Type 2 returns the
// key wrapped under the caller's public key.
UT_STATUS GenerateKey(const CipherFamily& f, UT_HANDLE h, uint32_t type, const uint8_t* der, uint32_t der_length,
                      uint8_t* out, uint32_t* count) {
  if (type == 1) {
    TokenModel model = UT_MODEL_NONE;
    if (UT_STATUS status = RequireModel(h, {UT_MODEL_3, UT_MODEL_4}, &model); status != UT_OK) return status;
    // On model 3 the host loads the key; on model 4 one command without data makes the token do
    // it.
    if (model == UT_MODEL_3) return LoadRandomKey(f, h);
    Apdu command(0x90, f.key_ins, 0x03, 0x00);
    command.AddByte(0x00);
    ApduReply reply;
    return Exchange(h, command, reply);
  }
  if (type != 2) return UT_ERR_OPERATION;
  if (!count) return UT_ERR_PARAM;
  if (!out) {
    *count = kBlob;
    return UT_OK;
  }
  // Checked before the command is sent, so no key is generated that could not be handed out.
  // ExportKey reports a short buffer as UT_ERR_BUFFER_TOO_SMALL instead.
  if (*count < kBlob) return UT_ERR_PARAM;
  if (UT_STATUS status = RequireModel(h, {UT_MODEL_3, UT_MODEL_4}); status != UT_OK) return status;
  ApduReply reply;
  if (UT_STATUS status = WrapUnderPublicKey(h, f.key_ins, f.export_wrapped_p1, der, der_length, reply);
      status != UT_OK) {
    return status;
  }
  return HandOut(reply, out, count);
}

UT_STATUS ImportKey(const CipherFamily& f, UT_HANDLE h, uint32_t file_id, const uint8_t* blob, uint32_t length) {
  if (!blob) return UT_ERR_PARAM;
  if (length != kBlob) return UT_ERR_KEY_LENGTH;
  // The range is checked on the full 32-bit value, before the cast below drops the high bits.
  if (file_id > kMaxFileId) return UT_ERR_FILE_ID;
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = RequireModel(h, {UT_MODEL_3, UT_MODEL_4}, &model); status != UT_OK) return status;
  const auto id = static_cast<std::uint16_t>(file_id);
  ApduReply reply;
  if (&f == &Scb2()) {  // one form on both models
    Apdu command(0x90, f.key_ins, 0x05, 0x00);
    // 0x82 is 130: the 128-byte blob and the two-byte file identifier after it.
    command.AddByte(0x82).Add({blob, kBlob}).AddWord(id);
    return Exchange(h, command, reply);
  }
  if (model == UT_MODEL_3) {
    // The chip finds the private-key file by the short identifier UT_CreateFile gave
    // it, the low byte of the file identifier modulo 31, so that is what goes in P2.
    // "id mod 31" would be the same for identifiers up to 0xFF but, above, name another
    // short identifier (0x0205: 21 where the file has 5) and so another file, or none.
    Apdu command(0x90, f.key_ins, 0x01, ShortIdOf(id));
    command.AddByte(0x80).Add({blob, kBlob});
    return Exchange(h, command, reply);
  }
  // Here the file identifier travels in P1 and P2, so the data is the blob alone: 0x0205 gives P1
  // 0x02 and P2 0x05.
  Apdu command(0x80, 0xEE, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id));
  command.AddByte(0x80).Add({blob, kBlob});
  return Exchange(h, command, reply);
}

// Type 1 names a key file on the token and ignores der; type 2 wraps under the public key in der
// and ignores file_id.
UT_STATUS ExportKey(const CipherFamily& f, UT_HANDLE h, uint32_t type, uint32_t file_id, const uint8_t* der,
                    uint32_t der_length, uint8_t* out, uint32_t* count) {
  if (type != 1 && type != 2) return UT_ERR_OPERATION;
  if (!count) return UT_ERR_PARAM;
  if (!out) {
    *count = kBlob;
    return UT_OK;
  }
  if (*count < kBlob) return UT_ERR_BUFFER_TOO_SMALL;
  if (UT_STATUS status = RequireModel(h, {UT_MODEL_4}); status != UT_OK) return status;
  ApduReply reply;
  UT_STATUS status = UT_OK;
  if (type == 1) {
    if (file_id > kMaxFileId) return UT_ERR_FILE_ID;
    Apdu command(0x90, f.key_ins, 0x0A, 0x00);
    command.AddByte(0x02).AddWord(file_id);
    status = BlobCommand(h, command, reply);
  } else {
    status = WrapUnderPublicKey(h, f.key_ins, 0x04, der, der_length, reply);
  }
  return status == UT_OK ? HandOut(reply, out, count) : status;
}

// No model is queried here, so a token that does not take the command refuses it through its
// status word.
UT_STATUS ClearKey(const CipherFamily& f, UT_HANDLE h) {
  Apdu command(0x90, f.key_ins, 0x06, 0x00);
  command.AddByte(0x00);
  ApduReply reply;
  return Exchange(h, command, reply);
}

// Type 1 installs the token's generated key and ignores file_id, blob and length. Type 2 installs
// the key held in the given blob.
UT_STATUS InstallKey(const CipherFamily& f, UT_HANDLE h, uint32_t type, uint32_t key_id, uint32_t use_condition,
                     uint32_t change_condition, uint32_t file_id, const uint8_t* blob, uint32_t length) {
  if (type != 1 && type != 2) return UT_ERR_OPERATION;
  if (key_id < 1 || key_id > kMaxInstallId) return UT_ERR_KEY_ID;
  if (!ConditionsAcceptable(use_condition, change_condition)) return UT_ERR_ACCESS_CONDITION;
  if (type == 2) {
    if (!blob) return UT_ERR_PARAM;
    if (length != kBlob) return UT_ERR_KEY_LENGTH;
    if (file_id > kMaxFileId) return UT_ERR_FILE_ID;
  }
  if (UT_STATUS status = RequireModel(h, {UT_MODEL_4}); status != UT_OK) return status;
  const auto id = static_cast<std::uint8_t>(key_id);
  // The placeholders carry the use and change conditions, which neither install command below
  // contains. They come after all the checks, since this is the first step that writes to the
  // token.
  if (UT_STATUS status = WritePlaceholders(f, h, id, use_condition, change_condition); status != UT_OK) return status;
  ApduReply reply;
  if (type == 1) {
    Apdu command(0x90, f.install_ins, 0x00, 0x00);
    command.AddByte(0x01).AddByte(id);
    return Exchange(h, command, reply);
  }
  Apdu command(0x90, f.key_ins, 0x0C, 0x00);
  // 0x83 is 131: 128 bytes of blob, two of file identifier and one of key id.
  command.AddByte(0x83).Add({blob, kBlob}).AddWord(file_id).AddByte(id);
  return Exchange(h, command, reply);
}

UT_STATUS ExportInstalledKey(const CipherFamily& f, UT_HANDLE h, uint32_t key_id, uint32_t file_id, uint8_t* out,
                             uint32_t* count) {
  // Unlike in ExportKey, the identifiers are checked before the size query, so a query with a bad
  // id fails too.
  if (key_id < 1 || key_id > kMaxExportInstalledId) return UT_ERR_KEY_ID;
  if (file_id > kMaxFileId) return UT_ERR_FILE_ID;
  if (!count) return UT_ERR_PARAM;
  if (!out) {
    *count = kBlob;
    return UT_OK;
  }
  if (UT_STATUS status = RequireModel(h, {UT_MODEL_4}); status != UT_OK) return status;
  Apdu command(0x90, f.key_ins, 0x0B, 0x00);
  // The three data bytes are the file identifier, high byte first, and the key id: file 0x0205 and
  // key 7 give 02 05 07.
  command.AddByte(0x03).AddWord(file_id).AddByte(static_cast<std::uint8_t>(key_id));
  ApduReply reply;
  if (UT_STATUS status = BlobCommand(h, command, reply); status != UT_OK) return status;
  return HandOut(reply, out, count);
}

}  // namespace vexakey::tokenlib