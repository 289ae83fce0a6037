// What the tunnel guard's tests work in: a base directory with the built ipseclose and a
// stand-in getweb (a copy of sleep, so /proc shows its program there), the client's
// work folder with the reply files a client leaves, the tunnel folder with a
// connection file, a swanctl stand-in that notes its calls, and registry hives of the
// test's own with VexaKey_Close set. The test process takes in orphaned processes
// (PR_SET_CHILD_SUBREAPER), so it can wait for a guard whose client it killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "user_folders.h"

namespace guard_test {

class GuardWorld {
 public:
  GuardWorld();
  ~GuardWorld();  // kills what the test started and left running, by its id
  GuardWorld(const GuardWorld&) = delete;
  GuardWorld& operator=(const GuardWorld&) = delete;

  // The tunnel as a client leaves it: the connection file, VexaKey_Close set, the
  // reply files in the working folder, and no swanctl call noted yet.
  void LeaveTunnel();

  // Starts base/ipseclose --guard `client` in `elsewhere`: the guard finds the client's
  // work folder itself. Its id, or -1.
  pid_t StartGuard(pid_t client);
  // Starts a sleep copy of the base directory (`program`, a relative path) for a long time
  // as a child of this process; its id, or -1. `as_nobody` runs it as the user nobody.
  pid_t StartProgram(const std::string& program, bool as_nobody = false);
  // A stand-in client: a child process that starts the guard of itself and then waits
  // to be killed. The ids of both.
  struct FakeClient {
    pid_t client = -1;
    pid_t guard = -1;
  };
  FakeClient StartFakeClient();

  // Waits for the exit of a child of this process (it may have become one by being
  // orphaned); its wait status, or nothing when it did not end within `limit`.
  static std::optional<int> AwaitExit(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(30));
  static bool StillRuns(pid_t pid);
  // Waits until `done` holds, at most `limit`.
  template <typename Done>
  static bool WaitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(30));

  // The swanctl calls noted so far, without the socket argument and with file paths
  // shortened to their names.
  std::vector<std::string> SwanctlCalls() const;
  std::string Marker() const;  // the guard marker's text; "" when there is none

  static const std::vector<std::string>& ReplyFiles();

  test_support::TempDir dir;
  test_support::UserFolders user_folders;  // the client's work folder and log
  const std::filesystem::path base = dir.path() / "base";
  const std::filesystem::path working = user_folders.WorkFolder();
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";  // where the guards are started
  const std::filesystem::path tunnel = dir.path() / "runtime" / "vexakey";
  const std::filesystem::path connection = tunnel / "vexakey.conf";
  const std::filesystem::path swanctl = dir.path() / "swanctl";

 private:
  test_support::ScopedEnv swanctl_env_{"VEXAKEY_SWANCTL", swanctl.string()};
  test_support::ScopedEnv uri_env_{"VEXAKEY_VICI_URI", "unix://" + (dir.path() / "charon.vici").string()};
  test_support::ScopedEnv tunnel_env_{"VEXAKEY_TUNNEL_DIR", tunnel.string()};
  test_support::ScopedEnv registry_env_{"VEXAKEY_REGISTRY_DIR", (dir.path() / "registry").string()};
  test_support::ScopedEnv protection_env_{"VEXAKEY_DATA_PROTECTION_DIR", (dir.path() / "key").string()};
  test_support::ScopedEnv config_env_{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
  std::vector<pid_t> started_;
};

template <typename Done>
bool GuardWorld::WaitUntil(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace guard_test
