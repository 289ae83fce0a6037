// A second process for the transaction tests: takes the token in the named reader,
// says "held", keeps it until its standard input closes, then gives it back.
// With "command" after the reader it only connects, says "connected", and at the next line
// of its standard input sends GET CHALLENGE outside any transaction, asks for the ATR, and
// says both statuses (0x%08X 0x%08X), as a program whose every call goes through the
// transport.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "UTCommand.h"

namespace {

int SendCommandWhenTold(UTC_HANDLE handle) {
  std::printf("connected\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  const uint8_t challenge[] = {0x00, 0x84, 0x00, 0x00, 0x08};
  uint8_t response[16];
  uint32_t length = sizeof response, sw = 0;
  const UTC_STATUS sent = UTTransmit(handle, challenge, sizeof challenge, response, &length, &sw);
  uint8_t atr[64];
  uint32_t atr_length = sizeof atr;
  std::printf("0x%08X 0x%08X\n", sent, UTGetATR(handle, atr, &atr_length));
  std::fflush(stdout);
  while (std::getline(std::cin, line)) {
  }
  UTDisconnectDev(handle);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "command")) return 2;
  UTC_HANDLE handle = nullptr;
  if (UTConnectDev(argv[1], &handle) != UTC_OK) return 3;
  if (argc == 3) return SendCommandWhenTold(handle);
  const UTC_STATUS begin = UTBeginTransaction(handle);
  std::printf("%s\n", begin == UTC_OK ? "held" : "timeout");
  std::fflush(stdout);
  if (begin != UTC_OK) return 4;
  for (std::string line; std::getline(std::cin, line);) {
  }
  UTEndTransaction(handle);
  UTDisconnectDev(handle);
  return 0;
}
