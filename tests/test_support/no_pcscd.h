// The PC/SC transport with no pcscd to reach, as when the smart-card service is not
// running: its socket names a file that does not exist. pcsc-lite reads the socket's
// name once per process, so this works in a process that has not talked to a pcscd yet
// (ctest runs each test in a process of its own).
#pragma once

#include "temp_dir.h"

namespace test_support {

class NoPcscd {
 public:
  NoPcscd() = default;
  NoPcscd(const NoPcscd&) = delete;
  NoPcscd& operator=(const NoPcscd&) = delete;

 private:
  TempDir dir_;
  ScopedEnv transport_{"VEXAKEY_TRANSPORT", "pcsc"};
  ScopedEnv socket_{"PCSCLITE_CSOCK_NAME", (dir_.path() / "pcscd.comm").string()};
};

}  // namespace test_support
