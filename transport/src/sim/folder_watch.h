// Wakes the device monitor when something changes in the folders it watches (inotify),
// so a client sitting idle with a token inserted reads no folder until a token moves.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>

namespace vexakey::transport {

class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches `folder` for entries made, removed, renamed or changed; true when it is
  // watched (already or now). False when inotify is missing or the folder does not exist.
  bool Watch(const std::filesystem::path& folder);

  // Returns after a change in a watched folder, a Wake(), or `timeout` (none: no limit).
  void Wait(std::optional<std::chrono::milliseconds> timeout);

  // Ends a Wait() now or makes the next one return at once; any thread may call it.
  void Wake();

 private:
  void Drain();

  int inotify_ = -1;
  int wake_ = -1;  // eventfd
  std::map<int, std::filesystem::path> watched_;  // by watch descriptor
};

}  // namespace vexakey::transport