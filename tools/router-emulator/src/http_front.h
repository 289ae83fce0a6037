// Puts the emulator behind cpp-httplib servers: each request becomes an emulator
// Request, each Outcome an HTTP answer, a silence or a broken-off connection.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "log_sink.h"
#include "vexakey/router_emulator/emulator.h"

namespace vexakey::router_emulator {

// Scripted silences and slow bodies wait here, so that stopping the program need not
// sit them out.
class Silences {
 public:
  void Wait(int milliseconds);
  // False when the program is stopping, at once or during the wait.
  bool WaitUntil(std::chrono::steady_clock::time_point until);
  void EndAll();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
};

// Routes every GET of `server` to `emulator` as a request to `service`.
void ServeEmulator(httplib::Server& server, Service service, Emulator& emulator, LogSink& log, Silences& silences);

}  // namespace vexakey::router_emulator