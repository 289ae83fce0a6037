// File-system exports: directories, files, reads, writes and free space.
#include <cstring>

#include "card_commands.h"
#include "export_guard.h"
#include "file_io.h"
#include "token_model.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

namespace {

// Key files have fixed sizes: UT_CreateFile puts these in place of the caller's fileSize for types
// 10, 11 and 15.
constexpr std::uint16_t kPublicKeyFileSize = 146;
constexpr std::uint16_t kPrivateKeyFileSize = 343;
constexpr std::uint8_t kPrivateKeyFileWithShortId = 15;

bool FileTypeKnown(std::uint8_t type) {
  return type == 0 || type == 10 || type == 11 || type == kPrivateKeyFileWithShortId;
}

// Serves both UT_DeleteDir and UT_DeleteFile, as the command carries only an id and not the kind
// of file. The range is checked before any traffic, and model 1 is refused before the delete is
// sent.
UT_STATUS DeleteFile(UT_HANDLE handle, std::uint32_t id) {
  if (id > kMaxFileId) return UT_ERR_FILE_ID;
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
  if (model == UT_MODEL_1) return UT_ERR_MODEL_UNSUPPORTED;
  Apdu command(0x00, 0xE4, 0x00, 0x00);
  command.AddByte(0x02).AddWord(id);
  ApduReply reply;
  return Exchange(handle, command, reply);
}

UT_STATUS Select(UT_HANDLE handle, SelectTarget target, std::uint32_t id) {
  // The check must come before the cast: 0x13F00 would be cut to 0x3F00, which is the MF's id.
  if (id > kMaxFileId) return UT_ERR_FILE_ID;
  return SelectFile(handle, target, static_cast<std::uint16_t>(id));
}

}  // namespace

extern "C" {

UT_STATUS UT_CALL UT_BacktoMDir(UT_HANDLE handle) {
  return Guarded([&] { return SelectFile(handle, SelectTarget::kMf, kMfId); });
}

UT_STATUS UT_CALL UT_CreateDir(UT_HANDLE handle, const UT_DIRINFO* info) {
  if (!info) return UT_ERR_PARAM;
  if (info->dirId > kMaxFileId) return UT_ERR_FILE_ID;
  // One acceptable condition is enough: 0x0F with 0x55 passes, 0x55 with 0x55 does not.
  if (!ConditionsAcceptable(info->firstCondition, info->secondCondition)) return UT_ERR_ACCESS_CONDITION;
  return Guarded([&] {
    ApduReply challenge;
    // The challenge has to be fetched first because its eight bytes end the create command's data.
    if (UT_STATUS status = FetchChallenge(handle, 0x00, 0x08, challenge); status != UT_OK) return status;
    const auto id = static_cast<std::uint16_t>(info->dirId);
    Apdu command(0x80, 0xE0, 0x00, 0x00);
    // Lc 0x10 is 2 id bytes, 4 single bytes, the id again (2) and the challenge (8).
    // FetchChallenge has already refused other lengths, so the count holds.
    command.AddByte(0x10).AddWord(id).Add({0x38, 0x00, info->firstCondition, info->secondCondition});
    command.AddWord(id).Add(challenge.view());
    ApduReply reply;
    return Exchange(handle, command, reply);
  });
}

UT_STATUS UT_CALL UT_OpenDir(UT_HANDLE handle, uint32_t dirId) {
  return Guarded([&] { return Select(handle, SelectTarget::kDf, dirId); });
}

UT_STATUS UT_CALL UT_DeleteDir(UT_HANDLE handle, uint32_t dirId) {
  return Guarded([&] { return DeleteFile(handle, dirId); });
}

// Checks the arguments without touching the token, then settles the short identifier, the type and
// the size in that order, because the size depends on the final type. The model is queried only
// for type 15.
UT_STATUS UT_CALL UT_CreateFile(UT_HANDLE handle, UT_FILEINFO* info) {
  if (!info) return UT_ERR_PARAM;
  if (info->fileId > kMaxFileId) return UT_ERR_FILE_ID;
  if (!FileTypeKnown(info->fileType)) return UT_ERR_FILE_TYPE;
  if (!ConditionsAcceptable(info->readCondition, info->writeCondition)) return UT_ERR_ACCESS_CONDITION;
  return Guarded([&] {
    const auto id = static_cast<std::uint16_t>(info->fileId);
    // Only a private-key file asked for with a short identifier gets one; every other
    // file has 0, "none", so it can never hide a key file from a command that finds
    // key files by short identifier (UT_ImportSSF33Key on model 3).
    std::uint8_t short_id = 0;
    if (info->fileType == kPrivateKeyFileWithShortId) {
      TokenModel model = UT_MODEL_NONE;
      if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
      // This changes the caller's own struct, so after the call fileType reads 11. The short
      // identifier is still given below.
      if (model == UT_MODEL_3) info->fileType = 11;  // model 3 knows no short-id key files
      short_id = ShortIdOf(id);
    }
    std::uint16_t size = static_cast<std::uint16_t>(info->fileSize);
    if (info->fileType == 10) size = kPublicKeyFileSize;
    if (info->fileType == 11 || info->fileType == kPrivateKeyFileWithShortId) size = kPrivateKeyFileSize;
    // For example, id 0x0025 with type 15 gets short identifier 6 (37 modulo 31) and size 343,
    // whatever fileSize said.
    return CreateEf(handle, {id, info->fileType, short_id, info->readCondition, info->writeCondition, size});
  });
}

UT_STATUS UT_CALL UT_OpenFile(UT_HANDLE handle, uint32_t fileId) {
  return Guarded([&] { return Select(handle, SelectTarget::kEf, fileId); });
}

UT_STATUS UT_CALL UT_DeleteFile(UT_HANDLE handle, uint32_t fileId) {
  return Guarded([&] { return DeleteFile(handle, fileId); });
}

UT_STATUS UT_CALL UT_ReadFile(UT_HANDLE handle, uint32_t offset, uint8_t* buffer, uint32_t length, uint32_t* count) {
  // On entry *count is the capacity and must be at least length; after that the same variable goes
  // to ReadChunked as its count.
  if (!buffer || !count || *count < length) return UT_ERR_PARAM;
  return Guarded([&] { return ReadChunked(handle, offset, {buffer, length}, count); });
}

UT_STATUS UT_CALL UT_WriteFile(UT_HANDLE handle, uint32_t offset, const uint8_t* data, uint32_t length,
                               uint32_t* count) {
  // The same rule as in UT_ReadFile applies, though here the buffer is only read: *count must
  // start at length or more.
  if (!data || !count || *count < length) return UT_ERR_PARAM;
  return Guarded([&] { return WriteChunked(handle, offset, {data, length}, count); });
}

UT_STATUS UT_CALL UT_GetFreeSize(UT_HANDLE handle, uint32_t* size) {
  if (!size) return UT_ERR_PARAM;
  return Guarded([&] {
    Apdu command(0x80, 0xCA, 0x00, 0x02);
    command.AddByte(0x02);
    ApduReply reply;
    if (UT_STATUS status = ExchangeForData(handle, command, reply); status != UT_OK) return status;
    // Both bytes are needed for the big-endian value below: 0x12 0x34 gives 4660. Two bytes also
    // cap the result at 65535.
    if (reply.length < 2) return UT_ERR_DEVICE_RESPONSE;
    *size = (std::uint32_t{reply.data[0]} << 8) | reply.data[1];
    return UT_OK;
  });
}

}  // extern "C"
