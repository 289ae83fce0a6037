// Calls the registered arrival and removal callbacks on the monitor's own thread. The
// thread sleeps in SCardGetStatusChange on the watched readers and on pcscd's
// notification reader (readers coming and going), so an idle client costs nothing;
// a registration wakes it with SCardCancel. A pair registered under the notification
// reader's name hears of readers instead: arrival when one appears, removal when one
// vanishes (a USB key is a reader of its own, so plugging one in shows here first).
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "pcsc_context.h"

namespace vexakey::transport {

class PcscMonitor {
 public:
  ~PcscMonitor();

  // Replaces the reader's pair; both null removes it, and once that returns no
  // callback of the pair is running (unless it was called from one).
  UTC_STATUS Watch(const std::string& reader, const DeviceCallbacks& callbacks);

 private:
  // What the monitor last knew of a reader: the token in it, and pcscd's count of
  // insertions and removals (the high 16 bits of the event state), so a token pulled
  // and put back between two looks is still seen as both.
  struct Seen {
    bool present = false;
    DWORD events = 0;
    bool operator==(const Seen&) const = default;
  };
  struct Watched {
    DeviceCallbacks callbacks;
    Seen seen;
    DWORD pcsc_state = SCARD_STATE_UNAWARE;  // the state pcscd last reported
  };
  struct Call {
    UTC_DEVCHG_CALLBACK callback;
    void* user;
  };

  void Run();
  // Waits for pcscd to report a change (or a cancel); false when the context is lost.
  bool WaitForChanges(std::unique_lock<std::mutex>& lock);
  // The callbacks a change from what was seen calls for; remembers the new state.
  std::vector<Call> Compare(Watched& watched, const Seen& now);
  void Dispatch(std::unique_lock<std::mutex>& lock, const std::vector<Call>& calls);
  // The notification pair's calls for the readers listed now, against those listed before.
  std::vector<Call> CompareReaders(const std::vector<std::string>& present);
  // Reports every watched token as gone (pcscd stopped) and forgets the states.
  std::vector<Call> AllGone();
  // Makes the thread take up the registrations, and waits until it has.
  void Wake(std::unique_lock<std::mutex>& lock);
  void StartThread();  // under the lock

  std::mutex mutex_;
  std::condition_variable changed_;  // registrations taken up, dispatch over, pause over
  std::map<std::string, Watched> watches_;
  DeviceCallbacks readers_callbacks_;      // registered under the notification reader's name
  std::vector<std::string> known_readers_;  // what those callbacks were last told of
  PcscContext context_;  // the thread's; others only cancel its wait
  DWORD pnp_state_ = SCARD_STATE_UNAWARE;  // pcscd counts readers in its high 16 bits
  bool waiting_ = false;  // in SCardGetStatusChange, where SCardCancel reaches it
  unsigned long generation_ = 0, taken_up_ = 0;
  bool dispatching_ = false;
  bool stopping_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace vexakey::transport