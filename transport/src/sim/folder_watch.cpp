#include "folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vexakey::transport {
namespace {

// A slot link made, replaced or removed, and an image deleted or renamed away.
constexpr uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch()
    : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
  if (inotify_ >= 0) ::close(inotify_);
  if (wake_ >= 0) ::close(wake_);
}

bool FolderWatch::Watch(const std::filesystem::path& folder) {
  if (inotify_ < 0) return false;
  const auto known = std::ranges::find_if(watched_, [&](const auto& entry) { return entry.second == folder; });
  if (known != watched_.end()) return true;
  const int descriptor = inotify_add_watch(inotify_, folder.c_str(), kChanges);
  if (descriptor < 0) return false;
  watched_[descriptor] = folder;
  return true;
}

void FolderWatch::Wait(std::optional<std::chrono::milliseconds> timeout) {
  std::array<pollfd, 2> fds{{{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}}};
  const int limit = timeout ? static_cast<int>(timeout->count()) : -1;
  if (::poll(fds.data(), fds.size(), limit) > 0) Drain();
}

void FolderWatch::Wake() {
  const uint64_t one = 1;
  if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
    // Only a counter at its maximum refuses, and that one still wakes the waiter.
  }
}

void FolderWatch::Drain() {
  uint64_t count = 0;
  if (wake_ >= 0 && ::read(wake_, &count, sizeof count) < 0) {
    // Nothing to take: the wake came from a watched folder.
  }
  if (inotify_ < 0) return;
  alignas(inotify_event) std::array<char, 4096> buffer;
  ssize_t length;
  while ((length = ::read(inotify_, buffer.data(), buffer.size())) > 0) {
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      // A folder deleted or moved is no longer watched: watch it again when it is back.
      if (event.mask & IN_IGNORED) watched_.erase(event.wd);
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

}  // namespace vexakey::transport