// The current user's data protection key: loaded from, or first made in, the key file.
#pragma once

#include <array>
#include <cstdint>

#include "vexakey/platform/data_protection.h"

namespace vexakey::platform {

inline constexpr std::size_t kUserKeyBytes = 32;

// Key bytes that are wiped when they go away.
class UserKey {
 public:
  UserKey() = default;
  ~UserKey();
  UserKey(const UserKey&) = delete;
  UserKey& operator=(const UserKey&) = delete;

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  std::array<std::uint8_t, kUserKeyBytes> bytes_{};
};

// Reads the key file, making it first when there is none. Two processes that make it at
// the same moment end up with the same key: the file appears whole, and only once.
ProtectStatus LoadUserKey(UserKey* key);

}  // namespace vexakey::platform