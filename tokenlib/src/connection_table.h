// The process-wide table that maps a device handle back to its reader name.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>

#include "UTAPI.h"

namespace vexakey::tokenlib {

inline constexpr std::size_t kConnectionSlots = 512;
inline constexpr std::size_t kReaderNameSize = 128;  // 127 characters and the NUL

class ConnectionTable {
 public:
  // Takes the first free slot; false when all are taken.
  bool Record(const char* reader, UT_HANDLE handle);
  // Frees the slot that holds the handle; a handle never recorded is not an error.
  void Forget(UT_HANDLE handle);
  // Null handle: UT_ERR_OPERATION; not found: UT_ERR_NO_SUCH_HANDLE.
  UT_STATUS NameOf(UT_HANDLE handle, char (&name)[kReaderNameSize]) const;

 private:
  struct Slot {
    char name[kReaderNameSize] = {};
    UT_HANDLE handle = nullptr;
    bool free() const { return name[0] == '\0' && handle == nullptr; }
  };
  // The table is shared by every thread of the process; the lock keeps two threads
  // that connect at once from taking the same slot.
  mutable std::mutex mutex_;
  std::array<Slot, kConnectionSlots> slots_{};
};

ConnectionTable& TheConnectionTable();

}  // namespace vexakey::tokenlib