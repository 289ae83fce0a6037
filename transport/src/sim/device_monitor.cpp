#include "device_monitor.h"

#include <vector>

namespace vexakey::transport {

DeviceMonitor::~DeviceMonitor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  folders_.Wake();
  if (thread_.joinable()) thread_.join();
}

UTC_STATUS DeviceMonitor::Register(const char* reader, UTC_DEVCHG_CALLBACK arrival, UTC_DEVCHG_CALLBACK removal,
                                   void* user) {
  if (!reader) return UTC_E_INVALID_PARAMETER;
  SimDirectory dir = SimDirectory::FromEnvironment();
  const auto slot = dir.SlotOfReader(reader);
  if (!slot) return UTC_E_UNKNOWN_READER;

  std::unique_lock lock(mutex_);
  if (!arrival && !removal) {
    watches_.erase(reader);
    // After this returns, the caller may destroy what the user value points to: let a
    // round of callbacks already under way finish first (unless we are inside it).
    if (std::this_thread::get_id() != thread_.get_id()) {
      idle_.wait(lock, [this] { return !dispatching_; });
    }
    return UTC_OK;
  }
  auto last = dir.Inserted(*slot);  // changes are reported from now on
  watches_.insert_or_assign(reader, Watch{std::move(dir), *slot, arrival, removal, user, std::move(last)});
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  folders_.Wake();  // the new reader's folders are watched before the monitor waits again
  return UTC_OK;
}

void DeviceMonitor::SetPollInterval(std::chrono::milliseconds interval) {
  {
    std::lock_guard lock(mutex_);
    interval_ = interval;
  }
  folders_.Wake();
}

bool DeviceMonitor::WatchFolders() {
  bool all = true;
  for (const auto& [name, watch] : watches_) {
    all = folders_.Watch(watch.dir.root()) && all;
    // An image deleted while inserted is a removal.
    if (watch.last) all = folders_.Watch(watch.last->image.parent_path()) && all;
  }
  return all;
}

std::vector<DeviceMonitor::Call> DeviceMonitor::CollectChanges() {
  std::vector<Call> calls;
  for (auto& [name, watch] : watches_) {
    auto now = watch.dir.Inserted(watch.slot);
    if (now == watch.last) continue;
    // A token swapped between two polls is a removal followed by an arrival.
    if (watch.last && watch.removal) calls.push_back({watch.removal, watch.user});
    if (now && watch.arrival) calls.push_back({watch.arrival, watch.user});
    watch.last = std::move(now);
  }
  return calls;
}

void DeviceMonitor::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Watch first, then look: a change after the look is queued for the wait.
    const bool watched = WatchFolders();
    Dispatch(lock, CollectChanges());
    if (stopping_) break;
    const std::optional<std::chrono::milliseconds> limit =
        watched ? std::nullopt : std::optional<std::chrono::milliseconds>(interval_);
    lock.unlock();
    folders_.Wait(limit);
    lock.lock();
  }
}

void DeviceMonitor::Dispatch(std::unique_lock<std::mutex>& lock, const std::vector<Call>& calls) {
  // Callbacks may call back into the transport (the client refreshes its reader list),
  // so they run without the monitor's lock.
  dispatching_ = true;
  lock.unlock();
  for (const Call& call : calls) call.callback(call.user);
  lock.lock();
  dispatching_ = false;
  idle_.notify_all();
}

}  // namespace vexakey::transport