#include "connection_table.h"

#include <cstring>

namespace vexakey::tokenlib {

ConnectionTable& TheConnectionTable() {
  static ConnectionTable table;
  return table;
}

bool ConnectionTable::Record(const char* reader, UT_HANDLE handle) {
  std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) {
    if (!slot.free()) continue;
    // strncpy adds no NUL when the name fills all 127 characters, so the next line does.
    std::strncpy(slot.name, reader, kReaderNameSize - 1);
    slot.name[kReaderNameSize - 1] = '\0';
    slot.handle = handle;
    return true;
  }
  return false;
}

void ConnectionTable::Forget(UT_HANDLE handle) {
  std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) {
    if (slot.handle != handle) continue;
    slot = Slot{};
    return;
  }
}

UT_STATUS ConnectionTable::NameOf(UT_HANDLE handle, char (&name)[kReaderNameSize]) const {
  // Free slots hold a null handle, so without this test a null would match one and yield its blank
  // name.
  if (!handle) return UT_ERR_OPERATION;
  std::lock_guard lock(mutex_);
  for (const Slot& slot : slots_) {
    if (slot.handle != handle) continue;
    std::memcpy(name, slot.name, kReaderNameSize);
    return UT_OK;
  }
  return UT_ERR_NO_SUCH_HANDLE;
}

}  // namespace vexakey::tokenlib