// Watches the reader slots and calls the registered arrival and removal callbacks
// on the monitor's own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "UTCommand.h"
#include "sim_dir.h"

namespace utcommand {

class DeviceMonitor {
 public:
  ~DeviceMonitor();

  // Replaces the pair for the reader; both callbacks null removes it.
  UTC_STATUS Register(const char* reader, UTC_DEVCHG_CALLBACK arrival, UTC_DEVCHG_CALLBACK removal, void* user);
  void SetPollInterval(std::chrono::milliseconds interval);

 private:
  struct Watch {
    SimDirectory dir;
    int slot;
    UTC_DEVCHG_CALLBACK arrival;
    UTC_DEVCHG_CALLBACK removal;
    void* user;
    std::optional<Insertion> last;
  };
  struct Call {
    UTC_DEVCHG_CALLBACK callback;
    void* user;
  };

  void Run();
  std::vector<Call> CollectChanges();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool dispatching_ = false;
  std::map<std::string, Watch> watches_;
  std::chrono::milliseconds interval_{200};
  bool stopping_ = false;
  std::thread thread_;
};

DeviceMonitor& TheDeviceMonitor();

}  // namespace utcommand
