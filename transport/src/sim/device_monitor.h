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

#include "folder_watch.h"
#include "vexakey/transport/sim_dir.h"
#include "UTCommand.h"

namespace vexakey::transport {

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
  // Watches every folder a change of the watched slots shows in; false when one cannot
  // be watched, and the monitor then polls.
  bool WatchFolders();
  std::vector<Call> CollectChanges();
  void Dispatch(std::unique_lock<std::mutex>& lock, const std::vector<Call>& calls);

  std::mutex mutex_;
  FolderWatch folders_;  // used by the monitor's thread; Wake() by any
  std::condition_variable idle_;
  bool dispatching_ = false;
  std::map<std::string, Watch> watches_;
  std::chrono::milliseconds interval_{200};  // when a folder cannot be watched
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vexakey::transport