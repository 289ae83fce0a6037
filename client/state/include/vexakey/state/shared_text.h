// A text of fixed capacity shared between threads.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace vexakey::state {

// Longer texts are cut to fit. Several threads may read and write it at once (the
// dialog, a worker, the echo's waiting thread), so each read and write takes the lock.
template <std::size_t N>
class SharedText {
 public:
  void Set(std::string_view text) {
    const std::lock_guard lock(mutex_);
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(buffer_, length);
    buffer_[length] = '\0';
  }
  void Clear() { Set({}); }
  std::string Get() const {
    const std::lock_guard lock(mutex_);
    return buffer_;
  }
  static constexpr std::size_t capacity() { return N; }

 private:
  mutable std::mutex mutex_;
  char buffer_[N] = {};
};

}  // namespace vexakey::state