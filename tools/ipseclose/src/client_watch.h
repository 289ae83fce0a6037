// The guard's wait: for the end of the client's process (a pidfd) and for the tunnel's
// connection file and the guard marker in the tunnel folder (inotify), with no time-out
// and no polling interval.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "owned_fd.h"

namespace vexakey::ipseclose {

enum class ClientState {
  kWatched,      // the client runs and is watched
  kGone,         // the client has ended already: its id is gone, or it is not our parent any more
  kUnwatchable,  // the system gives no pidfd for it
};

enum class WatchEnd {
  kClientEnded,    // the client's process has ended
  kTunnelRemoved,  // the connection file is gone: the client removed the tunnel itself
  kNewerGuard,     // a newer guard of the client watches now
  kFailed,         // the wait itself failed
};

class ClientWatch {
 public:
  // Watches `client`, which started this process and so must be its parent, and the
  // folder `tunnel_folder`.
  ClientWatch(pid_t client, std::filesystem::path tunnel_folder);

  ClientState client_state() const { return state_; }
  // Whether the connection file is there now. Asked after the folder watch began, so a
  // removal after the answer still ends Wait().
  bool TunnelPresent() const;
  // Makes this process the newest guard: older guards of the client then end.
  void Announce() const;
  // Deletes the marker when it still names this process.
  void Withdraw() const;
  WatchEnd Wait() const;

 private:
  bool MarkerNamesAnother() const;
  std::string MarkerText() const;  // "" when there is none
  std::filesystem::path Marker() const;

  std::filesystem::path folder_;
  OwnedFd client_;
  OwnedFd folder_watch_;  // invalid when inotify is not available: then only the client is watched
  ClientState state_ = ClientState::kGone;
};

}  // namespace vexakey::ipseclose