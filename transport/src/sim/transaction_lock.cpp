#include "transaction_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace vexakey::transport {

namespace {
constexpr std::chrono::milliseconds kPollInterval{2};
}  // namespace

TransactionLock::~TransactionLock() {
  Release();
  if (fd_ >= 0) ::close(fd_);
}

bool TransactionLock::Open(const std::filesystem::path& image) {
  const std::string path = image.string() + ".txn";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

bool TransactionLock::Acquire(std::chrono::milliseconds timeout) {
  if (held_) return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

void TransactionLock::Release() {
  if (held_) ::flock(fd_, LOCK_UN);
  held_ = false;
}

}  // namespace vexakey::transport