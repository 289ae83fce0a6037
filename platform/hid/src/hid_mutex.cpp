#include "vexakey/platform/hid_mutex.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "vexakey/platform/hid.h"

namespace vexakey::platform::hid {

namespace {

constexpr const char* kDeviceMutexPrefix = "RvUsbMutex";

struct MutexTable {
  std::mutex lock;
  std::map<MutexHandle, std::string> handles;  // open handle -> its name
  MutexHandle next = 1;
};

MutexTable& Table() {
  static MutexTable table;
  return table;
}

}  // namespace

std::string DeviceMutexName(int device_number) { return kDeviceMutexPrefix + std::to_string(device_number); }

std::uint32_t CreateNamedMutex(const std::string& name, MutexHandle& handle, bool& existed) {
  MutexTable& table = Table();
  std::lock_guard guard(table.lock);
  // Looked up before the new entry goes in, or it would find itself; an empty name never matches.
  existed = !name.empty() && std::any_of(table.handles.begin(), table.handles.end(),
                                         [&](const auto& entry) { return entry.second == name; });
  handle = table.next++;
  table.handles.emplace(handle, name);
  return kOk;
}

std::uint32_t CloseNamedMutex(MutexHandle handle) {
  MutexTable& table = Table();
  std::lock_guard guard(table.lock);
  return table.handles.erase(handle) == 1 ? kOk : kErrorInvalidHandle;
}

}  // namespace platform::hid