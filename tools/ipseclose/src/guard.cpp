#include "guard.h"

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "client_watch.h"
#include "getweb_sweep.h"
#include "left_over_removal.h"
#include "vexakey/platform/clock.h"
#include "vexakey/tunnel/strongswan_setup.h"
#include "vexakey/work_folder/work_folder.h"

namespace vexakey::ipseclose {

namespace {

enum ExitCode : int { kExitDone = 0, kExitFailed = 1 };

// The guard is started only by the "linux" class, so its tunnel is strongSwan's even
// should charon's socket be gone by now (the file is then still wiped).
constexpr std::string_view kTunnelClass = "linux";
// getweb stops at SIGTERM within moments; one that does not is killed after this.
constexpr int kGetwebEndMs = 1000;

void Tell(const std::string& text) { std::fprintf(stderr, "ipseclose --guard: %s\n", text.c_str()); }

// At a logout every process of the session is sent SIGTERM; the client's own clean-up
// then removes the tunnel, and the guard stays for a client that does not get that far.
void IgnoreSessionEnd() {
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) ::signal(number, SIG_IGN);
}

// Removes what the client left. The tunnel goes first: getweb runs are only asked to
// end before it and waited for after it, so their reply files are deleted once none
// is left to write one.
int CleanUpAfterClient(const ClientWatch& watch, const std::filesystem::path& working_dir) {
  GetwebRuns getwebs = GetwebRuns::Stop(GetwebBesideThisProgram());
  const bool removed = RemoveLeftOverPolicy(kTunnelClass, working_dir, true);
  getwebs.AwaitEnd(platform::ScaledMs(kGetwebEndMs));
  if (!working_dir.empty()) DeleteReplyFiles(working_dir);
  watch.Withdraw();
  if (!removed) {
    Tell("the tunnel's removal could not run");
    return kExitFailed;
  }
  Tell("the client ended: its tunnel and files removed, VexaKey_Close emptied.");
  return kExitDone;
}

}  // namespace

int RunGuard(pid_t client) {
  IgnoreSessionEnd();
  // The user edition's, the one edition with a tunnel; not made here: a client that never
  // made it left nothing there.
  const std::filesystem::path working_dir = work_folder::WorkFolder(work_folder::kUserEditionFolder);
  const std::optional<std::filesystem::path> folder = tunnel::TunnelDirectory();
  const ClientWatch watch(client, folder.value_or(std::filesystem::path()));
  switch (watch.client_state()) {
    case ClientState::kGone:
      return CleanUpAfterClient(watch, working_dir);
    case ClientState::kUnwatchable:
      Tell("cannot watch process " + std::to_string(client) + "; the clean-up at the next login remains");
      return kExitFailed;
    case ClientState::kWatched:
      break;
  }
  if (!watch.TunnelPresent()) return kExitDone;  // removed before this guard looked
  watch.Announce();
  switch (watch.Wait()) {
    case WatchEnd::kClientEnded:
      return CleanUpAfterClient(watch, working_dir);
    case WatchEnd::kTunnelRemoved:
      watch.Withdraw();
      return kExitDone;
    case WatchEnd::kNewerGuard:
      return kExitDone;
    case WatchEnd::kFailed:
      break;
  }
  Tell("the wait for the client failed; the clean-up at the next login remains");
  return kExitFailed;
}

}  // namespace vexakey::ipseclose