// A named lock for the whole machine, taken when the object is made and held until it
// is destroyed or the process ends in any way (a crash or SIGKILL included): the
// stand-in for a named mutex that tells a second instance of a program that the
// first one runs.
//
// The lock is an exclusive flock() on /tmp/vexakey-<hash of the name>.lock (the
// directory can be changed with VEXAKEY_INSTANCE_LOCK_DIR, for tests). The kernel drops
// the lock with the last descriptor of the holder, and the descriptor is never passed
// on to programs the holder starts. The file is left in place: removing it could let
// two processes hold locks on two different files of the same name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vexakey::platform {

class InstanceLock {
 public:
  // What creation() reports, in the numbers Windows uses.
  static constexpr std::uint32_t kCreated = 0;          // ERROR_SUCCESS: this process holds it
  static constexpr std::uint32_t kAccessDenied = 5;     // ERROR_ACCESS_DENIED: the lock file is unusable
  static constexpr std::uint32_t kAlreadyExists = 183;  // ERROR_ALREADY_EXISTS: another holder is alive

  // Takes the lock named `name` (any text; names are told apart byte for byte).
  explicit InstanceLock(std::string_view name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  std::uint32_t creation() const { return creation_; }
  bool held() const { return creation_ == kCreated; }

  // The file that carries the lock of `name`.
  static std::filesystem::path LockFilePath(std::string_view name);

 private:
  int fd_ = -1;
  std::uint32_t creation_ = kAccessDenied;
};

}  // namespace vexakey::platform