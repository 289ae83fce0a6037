// utapi-info: what the token library sees — readers, tokens, serials, ATRs and labels —
// through the same calls the client makes. Exit status: 0 every reader was read, 1 no
// readers, 2 the readers could not be listed, 3 a reader or the card in it could not be
// read (each such reader says why).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vexakey/base/hex.h"
#include "UTAPI.h"
#include "UTStatusName.h"
#include "UTTokenCheck.h"

namespace {

constexpr const char* kHelp = R"(usage: utapi-info
       utapi-info --help

Lists the token readers and the token in each (serial number, ATR, label and free
space) through the token library, with the calls the client makes. A card that is
not a VexaKey key gets only the commands that tell so, and is listed as "not a
VexaKey key" with its ATR.

  --help   this text

Exit status: 0 every reader was read, 1 no readers, 2 the readers could not be
listed, 3 a reader or the card in it could not be read (the reader says why).

Environment:
  VEXAKEY_TRANSPORT   pcsc (the readers of pcscd) or sim (simulated readers); unset:
                      sim when VEXAKEY_SIM_DIR is set, else pcsc
  VEXAKEY_SIM_DIR     the simulation directory of simulated readers
  UTCOMMAND_TRACE     a file to append every command sent to a token and every
                      answer to, in hex; PINs and key values are hidden
)";

enum ExitStatus { kAllRead = 0, kNoReaders = 1, kCannotList = 2, kReaderUnread = 3 };

using vexakey::base::HexCase;

void PrintStatus(const char* what, UT_STATUS status) {
  std::printf("%s: %s (0x%08X)\n", what, UT_StatusName(status), status);
}

UT_STATUS ListReaders(std::vector<std::string>& readers) {
  uint32_t length = 0;
  UT_STATUS status = UT_ListReaders(nullptr, &length, nullptr);
  std::vector<char> names(status == UT_OK ? length : 0);
  if (status == UT_OK && length > 0) status = UT_ListReaders(names.data(), &length, nullptr);
  if (status != UT_OK) return status;
  for (const char* p = names.data(); p < names.data() + length && *p; p += std::strlen(p) + 1) readers.emplace_back(p);
  return UT_OK;
}

void PrintAtr(UT_HANDLE handle) {
  uint8_t atr[64] = {};
  uint32_t length = sizeof atr;
  if (UT_GetATR(handle, atr, &length) != UT_OK) return;
  if (length > sizeof atr) length = sizeof atr;
  std::printf("  ATR    %s\n", vexakey::base::Hex({atr, length}, HexCase::kUpper, " ").c_str());
}

// The label written at format time and the free space.
void DescribeContents(UT_HANDLE handle) {
  char label[256];
  uint32_t free_bytes = 0;
  if (UT_GetDeviceTag(handle, label) == UT_OK) {
    std::printf("  label  \"%s\"\n", label);
  } else {
    std::printf("  label  none (not formatted)\n");
  }
  if (UT_GetFreeSize(handle, &free_bytes) == UT_OK) std::printf("  free   %u bytes\n", free_bytes);
}

// Serial, ATR and contents of one of our tokens; only the identifying commands go to any
// other card. False when the card could not be read.
bool DescribeCard(UT_HANDLE handle) {
  if (UT_STATUS status = UT_BeginTransaction(handle); status != UT_OK) {
    PrintStatus("  the token did not answer", status);
    return false;
  }
  bool read = true;
  if (const UT_STATUS status = UT_CheckToken(handle); status == UT_NOT_OUR_TOKEN) {
    std::printf("  not a VexaKey key\n");
    PrintAtr(handle);
  } else if (status != UT_OK) {
    PrintStatus("  the token did not answer", status);
    read = false;
  } else {
    uint8_t serial[8] = {};
    UT_GetSerialNum(handle, serial);  // read by the check, kept by the transport
    std::printf("  serial %s\n", vexakey::base::Hex(serial, HexCase::kUpper).c_str());
    PrintAtr(handle);
    DescribeContents(handle);
  }
  UT_EndTransaction(handle);
  return read;
}

bool Describe(const std::string& reader) {
  std::printf("%s\n", reader.c_str());
  uint32_t state = 0;
  if (UT_STATUS status = UT_GetDevState(reader.c_str(), &state); status != UT_OK) {
    PrintStatus("  cannot read the reader's state", status);
    return false;
  }
  if (state != UT_DEV_STATE_PRESENT) {
    std::printf("  no token\n");
    return true;
  }
  UT_HANDLE handle = nullptr;
  if (UT_STATUS status = UT_ConnectDev(reader.c_str(), &handle); status != UT_OK) {
    PrintStatus("  cannot connect", status);
    return false;
  }
  const bool read = DescribeCard(handle);
  UT_DisconnectDev(handle);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return kAllRead;
  }
  std::vector<std::string> readers;
  if (UT_STATUS status = ListReaders(readers); status != UT_OK) {
    PrintStatus("cannot list the readers", status);
    return kCannotList;
  }
  if (readers.empty()) {
    std::printf("no token readers\n");
    return kNoReaders;
  }
  bool all_read = true;
  for (const auto& reader : readers) all_read = Describe(reader) && all_read;
  return all_read ? kAllRead : kReaderUnread;
}
