// utapi-info: what the token library sees — readers, tokens, serials, ATRs and labels —
// through the same calls the client makes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "UTAPI.h"
#include "UTStatusName.h"
#include "vexakey/base/hex.h"

namespace {

void PrintStatus(const char* what, UT_STATUS status) {
  std::printf("%s: %s (0x%08X)\n", what, UT_StatusName(status), status);
}

std::vector<std::string> Readers() {
  uint32_t length = 0;
  std::vector<std::string> readers;
  UT_STATUS status = UT_ListReaders(nullptr, &length, nullptr);
  std::vector<char> names(status == UT_OK ? length : 0);
  if (status == UT_OK && length > 0) status = UT_ListReaders(names.data(), &length, nullptr);
  if (status != UT_OK) {
    PrintStatus("cannot list the readers", status);
    return readers;
  }
  for (const char* p = names.data(); p < names.data() + length && *p; p += std::strlen(p) + 1) readers.emplace_back(p);
  return readers;
}

// The label written at format time and the free space; a blank chip has neither.
void DescribeContents(UT_HANDLE handle) {
  if (UT_BeginTransaction(handle) != UT_OK) return;
  char label[256];
  uint32_t free_bytes = 0;
  if (UT_GetDeviceTag(handle, label) == UT_OK) {
    std::printf("  label  \"%s\"\n", label);
  } else {
    std::printf("  label  none (not formatted)\n");
  }
  if (UT_GetFreeSize(handle, &free_bytes) == UT_OK) std::printf("  free   %u bytes\n", free_bytes);
  UT_EndTransaction(handle);
}

void Describe(const std::string& reader) {
  std::printf("%s\n", reader.c_str());
  uint32_t state = 0;
  if (UT_GetDevState(reader.c_str(), &state) != UT_OK || state != UT_DEV_STATE_PRESENT) {
    std::printf("  no token\n");
    return;
  }
  UT_HANDLE handle = nullptr;
  if (UT_STATUS status = UT_ConnectDev(reader.c_str(), &handle); status != UT_OK) {
    PrintStatus("  cannot connect", status);
    return;
  }
  uint8_t serial[8] = {};
  uint8_t atr[64] = {};
  uint32_t atr_length = sizeof atr;
  UT_STATUS status = UT_GetSerialNum(handle, serial);
  if (status == UT_OK) status = UT_GetATR(handle, atr, &atr_length);
  if (status == UT_OK) {
    using vexakey::base::HexCase;
    std::printf("  serial %s\n", vexakey::base::Hex(serial, HexCase::kUpper).c_str());
    std::printf("  ATR    %s\n", vexakey::base::Hex({atr, atr_length}, HexCase::kUpper, " ").c_str());
    DescribeContents(handle);
  } else {
    PrintStatus("  the token did not answer", status);
  }
  UT_DisconnectDev(handle);
}

}  // namespace

int main() {
  const auto readers = Readers();
  if (readers.empty()) {
    std::printf("no token readers\n");
    return 1;
  }
  for (const auto& reader : readers) Describe(reader);
  return 0;
}
