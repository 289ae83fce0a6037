// A second process for the transaction tests: takes the token in the named reader,
// says "held", keeps it until its standard input closes, then gives it back.
#include <cstdio>
#include <iostream>
#include <string>

#include "UTCommand.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  UTC_HANDLE handle = nullptr;
  if (UTConnectDev(argv[1], &handle) != UTC_OK) return 3;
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
