// The software key table of model-1 tokens (file 0xFF03): ten 20-byte entries that
// hold the DES keys the library computes with itself.
#pragma once

#include <cstdint>
#include <optional>

#include "secret.h"
#include "UTAPI.h"

namespace vexakey::tokenlib {

inline constexpr std::size_t kKeyTableEntries = 10;
inline constexpr std::size_t kKeyEntrySize = 20;
inline constexpr std::size_t kKeyTableSize = kKeyTableEntries * kKeyEntrySize;

// Entry bytes: 0 key id, 1 use condition, 2 change condition, 3 key size (0: 8 bytes,
// 1: 16 bytes), 4 to 19 key bytes (0xFF after an 8-byte key). All 0xFF: free.
class KeyTable {
 public:
  // SELECT EF 0xFF03 and read the 200 bytes.
  UT_STATUS Load(UT_HANDLE handle);
  // Write the 200 bytes back at offset 0 (the file must be selected).
  UT_STATUS Store(UT_HANDLE handle) const;

  std::optional<std::size_t> Find(std::uint8_t key_id) const;
  std::optional<std::size_t> FirstFree() const;
  std::uint8_t* Entry(std::size_t index) { return bytes_.data() + index * kKeyEntrySize; }
  const std::uint8_t* Entry(std::size_t index) const { return bytes_.view().data() + index * kKeyEntrySize; }

 private:
  bool Free(std::size_t index) const;
  Secret<kKeyTableSize> bytes_;
};

}  // namespace vexakey::tokenlib