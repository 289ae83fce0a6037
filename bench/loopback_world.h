// The client's window with every real part against the router emulator on loopback, with
// no tunnel (this system's class has no IPsec tool): a provisioned key in the first
// reader, logged in and on the connection page. What the connect benchmark and the soak
// drive alike.
//
// Needs root for the router's ports (443, 10443, 80) and an adapter with an address.
#pragma once

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "router_emulator_process.h"
#include "scripted_message_boxes.h"
#include "sim_tokens.h"
#include "temp_dir.h"
#include "user_folders.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/texts/captions.h"

namespace vexakey::app {
class CVPNClientDlg;
}

namespace bench {

// Why this machine cannot run the world, or "" when it can.
std::string WhyLoopbackWorldCannotRun();

class LoopbackWorld {
 public:
  using Clock = std::chrono::steady_clock;

  LoopbackWorld();
  ~LoopbackWorld();

  bool ready() const { return ready_; }

  // The action button (1025), as the user clicks it.
  void Click();

  // Runs the window's events until the action button shows `caption` and is enabled;
  // false after 60 s (or `limit`). Every round of events is timed: the longest is the
  // worst stall.
  bool RunUntilCaption(const vexakey::texts::Triple& caption);
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60));

  // Whether the action button shows `caption` and is enabled.
  bool Shows(const vexakey::texts::Triple& caption) const;

  int Echoes() const;
  double LongestStallMs() const;
  // The router emulator, to script or to kill.
  test_support::RouterEmulatorProcess& router() { return *router_; }
  // Every message box the window showed so far.
  const std::vector<std::string>& BoxTexts() const { return boxes_.texts; }
  // The folder the client starts in, with its tools folder where getweb is.
  const std::filesystem::path& base() const { return base_; }
  // The user's work folder, where getweb's files go.
  std::filesystem::path work_folder() const { return user_folders_.WorkFolder(); }

  static std::string Caption(const vexakey::texts::Triple& caption);

 private:
  test_support::TempDir dir_;
  std::filesystem::path base_ = dir_.path() / "base";
  test_support::TempDir registry_dir_;
  test_support::ScopedEnv registry_env_{"VEXAKEY_REGISTRY_DIR", registry_dir_.path().string()};
  // Loopback, no tunnel: no strongSwan, whatever this machine has.
  test_support::ScopedEnv swanctl_env_{"VEXAKEY_SWANCTL", ""};
  test_support::UserFolders user_folders_;  // the work folder and the log, not the real home's
  test_support::SimTokens tokens_{2};
  std::unique_ptr<test_support::RouterEmulatorProcess> router_;
  QString previous_dir_;
  client_test::ScriptedMessageBoxes boxes_;
  vexakey::app::ClientFeatures features_;
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog_;
  bool ready_ = false;
  Clock::duration longest_stall_{};
};

}  // namespace bench
