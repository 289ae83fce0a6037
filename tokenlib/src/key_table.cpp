#include "key_table.h"

#include <algorithm>

#include "card_commands.h"
#include "file_io.h"

namespace vexakey::tokenlib {

UT_STATUS KeyTable::Load(UT_HANDLE handle) {
  if (UT_STATUS status = SelectFile(handle, SelectTarget::kEf, kSoftwareKeyTableId); status != UT_OK) return status;
  std::uint32_t count = 0;
  bytes_.resize(kKeyTableSize);
  if (UT_STATUS status = ReadChunked(handle, 0, {bytes_.data(), kKeyTableSize}, &count); status != UT_OK) {
    return status;
  }
  // A short read is refused, because the missing tail would keep the buffer's earlier bytes.
  return count == kKeyTableSize ? UT_OK : UT_ERR_DEVICE_RESPONSE;
}

UT_STATUS KeyTable::Store(UT_HANDLE handle) const {
  std::uint32_t count = 0;
  return WriteChunked(handle, 0, bytes_.view(), &count);
}

bool KeyTable::Free(std::size_t index) const {
  const std::uint8_t* entry = Entry(index);
  return std::all_of(entry, entry + kKeyEntrySize, [](std::uint8_t b) { return b == 0xFF; });
}

std::optional<std::size_t> KeyTable::Find(std::uint8_t key_id) const {
  for (std::size_t i = 0; i < kKeyTableEntries; ++i) {
    // A free entry starts with 0xFF, so without the Free test it would match key id 0xFF.
    if (!Free(i) && Entry(i)[0] == key_id) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> KeyTable::FirstFree() const {
  for (std::size_t i = 0; i < kKeyTableEntries; ++i) {
    if (Free(i)) return i;
  }
  return std::nullopt;
}

}  // namespace vexakey::tokenlib