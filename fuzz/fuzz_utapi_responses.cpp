// Whatever a token answers, the library's exports must end with a status and stay
// inside the caller's buffers. Input: a selector byte choosing the export, then a
// replay script (the token's answer-to-reset and its answers in order).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vexakey/transport/replay_transport.h"
#include "UTAPI.h"

namespace {

using Export = void (*)(UT_HANDLE);

// Serves both key lengths: WriteKey8 passes only the first 8 bytes, WriteKey16 all of them.
const uint8_t kKey16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The status and count are ignored here and in the other wrappers, since any status is a valid
// end. An overrun of the buffer shows as a crash or a sanitizer report.
void ReadFile(UT_HANDLE h) {
  uint8_t buffer[600];
  uint32_t count = sizeof buffer;
  UT_ReadFile(h, 3, buffer, sizeof buffer, &count);
}
void WriteFile(UT_HANDLE h) {
  uint8_t data[600] = {};
  uint32_t count = sizeof data;
  UT_WriteFile(h, 0, data, sizeof data, &count);
}
void FreeSize(UT_HANDLE h) {
  uint32_t size = 0;
  UT_GetFreeSize(h, &size);
}
void Format(UT_HANDLE h) { UT_Format(h, "HyddYxmn", "5937", "5937", 15, 15); }
void Erase(UT_HANDLE h) { UT_Erase(h, "5937"); }
void Verify(UT_HANDLE h) { UT_VerifyUserPIN(h, "1234"); }
void Change(UT_HANDLE h) { UT_ChangeUserPIN(h, "1234", "5678"); }
void Unblock(UT_HANDLE h) { UT_UnblockUserPIN(h, "5937", "1234"); }
void WriteKey8(UT_HANDLE h) { UT_WriteKey(h, 0, 2, 0x0F, 0x11, kKey16, 8); }
void WriteKey16(UT_HANDLE h) { UT_WriteKey(h, 1, 3, 0x11, 0x0F, kKey16, 16); }
void Random20(UT_HANDLE h) {
  uint8_t out[20];
  UT_GenRandom(h, out, sizeof out);
}
void Random8(UT_HANDLE h) {
  uint8_t out[8];
  UT_GenRandom(h, out, sizeof out);
}
// The call takes no length, so these 256 bytes are all the room the label has, whatever the token
// answers.
void DeviceTag(UT_HANDLE h) {
  char label[256];
  UT_GetDeviceTag(h, label);
}
void CreateDir(UT_HANDLE h) {
  UT_DIRINFO info{0x1000, 0x0F, 0x0F};
  UT_CreateDir(h, &info);
}
void CreateFile(UT_HANDLE h) {
  UT_FILEINFO info{0xEF01, 15, 0x0F, 0x11, 512};
  UT_CreateFile(h, &info);
}
void DeleteFile(UT_HANDLE h) { UT_DeleteFile(h, 0xEF01); }

// The position is the selector's meaning, so add new exports at the end; even then the changed
// count remaps larger selector bytes in saved inputs.
constexpr Export kExports[] = {ReadFile, WriteFile, FreeSize,  Format,   Erase,      Verify,
                               Change,   Unblock,   WriteKey8, WriteKey16, Random20, Random8,
                               DeviceTag, CreateDir, CreateFile, DeleteFile};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto script = vexakey::transport::ParseScript({data + 1, size - 1});
  if (!script) return 0;
  // Must come before connecting, because the answer-to-reset that connecting reads is part of the
  // script.
  vexakey::transport::Load(std::move(*script));
  UT_HANDLE handle = nullptr;
  if (UT_ConnectDev(vexakey::transport::kReaderName, &handle) != UT_OK) return 0;
  // The remainder makes every selector byte valid: with 16 entries, 17 picks index 1, WriteFile.
  kExports[data[0] % (sizeof kExports / sizeof kExports[0])](handle);
  // Closes the handle so that nothing stays open for the next input, which runs in the same
  // process.
  UT_DisconnectDev(handle);
  return 0;
}
