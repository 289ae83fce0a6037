// Cross-process exclusive use of one token: an flock on "<image>.txn", waited for
// with a bound so a process that keeps the token too long cannot hang another.
#pragma once

#include <chrono>
#include <filesystem>

#include "transaction_timeout.h"

namespace vexakey::transport {

class TransactionLock {
 public:
  TransactionLock() = default;
  ~TransactionLock();
  TransactionLock(const TransactionLock&) = delete;
  TransactionLock& operator=(const TransactionLock&) = delete;

  // Opens (creating when needed) the lock file that belongs to the image.
  bool Open(const std::filesystem::path& image);
  // Waits up to timeout for the lock; false when another holder kept it.
  bool Acquire(std::chrono::milliseconds timeout);
  void Release();
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace vexakey::transport