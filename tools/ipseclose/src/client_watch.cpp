#include "client_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "process_handle.h"
#include "vexakey/tunnel/swanctl_tool.h"
#include "vexakey/tunnel/tunnel_file.h"
#include "vexakey/tunnel/tunnel_guard.h"

namespace vexakey::ipseclose {

namespace {

// Names deleted, renamed away or renamed into place, and the folder itself deleted.
constexpr uint32_t kFolderChanges = IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

std::string OwnId() { return std::to_string(::getpid()); }

void DrainEvents(int inotify) {
  alignas(inotify_event) std::array<char, 4096> buffer;
  while (::read(inotify, buffer.data(), buffer.size()) > 0) {
  }
}

}  // namespace

ClientWatch::ClientWatch(pid_t client, std::filesystem::path tunnel_folder) : folder_(std::move(tunnel_folder)) {
  const int handle = OpenProcessHandle(client);
  if (handle < 0) {
    state_ = errno == ESRCH ? ClientState::kGone : ClientState::kUnwatchable;
    return;
  }
  client_ = OwnedFd(handle);
  // Checked after the pidfd is open: while the parent is still `client`, the pidfd is
  // that process and not a later one that was given its id.
  if (::getppid() != client) {
    state_ = ClientState::kGone;
    return;
  }
  state_ = ClientState::kWatched;
  if (folder_.empty()) return;
  folder_watch_ = OwnedFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (folder_watch_.valid() && ::inotify_add_watch(folder_watch_.get(), folder_.c_str(), kFolderChanges) < 0) {
    folder_watch_ = OwnedFd();
  }
}

bool ClientWatch::TunnelPresent() const {
  struct stat status {};
  return !folder_.empty() && ::lstat((folder_ / tunnel::kConnectionFileName).c_str(), &status) == 0;
}

std::filesystem::path ClientWatch::Marker() const { return folder_ / tunnel::kGuardMarkerName; }

void ClientWatch::Announce() const {
  if (!folder_.empty()) tunnel::WritePrivateFile(Marker(), OwnId());
}

std::string ClientWatch::MarkerText() const {
  std::ifstream in(Marker(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ClientWatch::MarkerNamesAnother() const {
  const std::string named = MarkerText();
  return !named.empty() && named != OwnId();
}

void ClientWatch::Withdraw() const {
  if (!folder_.empty() && MarkerText() == OwnId()) ::unlink(Marker().c_str());
}

WatchEnd ClientWatch::Wait() const {
  std::array<pollfd, 2> fds{{{client_.get(), POLLIN, 0}, {folder_watch_.get(), POLLIN, 0}}};
  const nfds_t count = folder_watch_.valid() ? 2 : 1;
  for (;;) {
    const int ready = ::poll(fds.data(), count, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return WatchEnd::kFailed;
    // An ended client counts first: cleaning up after it is right whatever the folder shows.
    if (fds[0].revents != 0) return WatchEnd::kClientEnded;
    // The folder's state decides, not the events, so none can be missed in between.
    DrainEvents(folder_watch_.get());
    if (!TunnelPresent()) return WatchEnd::kTunnelRemoved;
    if (MarkerNamesAnother()) return WatchEnd::kNewerGuard;
  }
}

}  // namespace vexakey::ipseclose