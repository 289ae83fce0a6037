// A connection against the router emulator: the real getweb in a tools folder of its own,
// the emulator on a loopback address with the ports a router uses, a fake adapter table,
// a profile made up for the emulator's key, and a dialog that records what the workers
// ask of it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "router_emulator_process.h"
#include "temp_dir.h"
#include "vexakey/connection/connection_host.h"
#include "vexakey/connection/connection_window.h"
#include "vexakey/connection/worker_dialog.h"
#include "vexakey/platform/fake_adapter_table.h"
#include "vexakey/platform/fake_launcher.h"
#include "vexakey/tunnel/ipsec_dialog_requests.h"

namespace vexakey::connection {

inline constexpr const char* kSerial = "0011223344556677";
inline constexpr const char* kAccessCode = "Xk3v9QpL2mN8rT5w";

// Records the workers' requests as lines: "progress <colour> <text>", "detail <colour>
// <text>", "box <text>", "post <code> <argument>", "answer", "erase", "result <n>",
// "menu", "exit". The token's answer is computed here from the access code.
class RecordingDialog final : public WorkerDialog {
 public:
  void DetailLine(std::string_view text, int colour) override;
  void ProgressLine(std::string_view text, int colour) override;
  void MessageBox() override;
  int EraseKey() override;
  void AnswerChallenge() override;
  void VpnResult(int connected) override;
  void Post(int request, std::intptr_t argument) override;
  void MenuRefresh() override { lines.push_back("menu"); }
  void ExitRequest() override { lines.push_back("exit"); }

  bool Has(const std::string& line) const;
  int Count(const std::string& line) const;
  // The detail lines in their order.
  std::vector<std::string> Details() const;

  std::vector<std::string> lines;
};

// The dialog as the echo monitor sees it: work for the dialog's thread queues up until
// the test runs it.
class QueueWindow final : public ConnectionWindow {
 public:
  void AppendLine(std::string_view text, int colour) override {
    lines.push_back(std::to_string(colour) + " " + std::string(text));
  }
  void ShowMessage(std::string_view text) override { lines.push_back("box " + std::string(text)); }
  void EnableActionButtons() override {}
  void SetCaptions(int which) override { lines.push_back("captions " + std::to_string(which)); }
  void SetTrayState(int operation) override { lines.push_back("tray " + std::to_string(operation)); }
  void Repaint() override {}
  void RemovePolicy() override { lines.push_back("remove policy"); }
  void StartWorker(std::function<void()>) override { lines.push_back("worker"); }
  void StartPollTimer() override { polling = true; }
  void StopPollTimer() override { polling = false; }
  void StopEchoTimers() override { polling = false; }
  void RunOnDialogThread(std::function<void()> work) override {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(work));
  }
  void RunLater(int, std::function<void()> work) override { RunOnDialogThread(std::move(work)); }

  // Runs what has queued up; false when nothing came within `timeout_ms`.
  bool RunQueued(int timeout_ms = 5000) {
    for (int waited = 0; waited <= timeout_ms; waited += 10) {
      std::deque<std::function<void()>> ready;
      {
        std::lock_guard lock(mutex);
        ready.swap(queue);
      }
      for (auto& work : ready) work();
      if (!ready.empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::vector<std::string> lines;
  bool polling = false;
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
};

class RecordingIpsecRequests final : public tunnel::IpsecDialogRequests {
 public:
  void CloseRunValue(int mode) override { calls.push_back("close " + std::to_string(mode)); }
  void StopTimers() override { calls.push_back("stop timers"); }
  void EndOfCall() override {}
  std::vector<std::string> calls;
};

class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest();
  ~ConnectionTest() override;

  // Starts the emulator with its HTTPS ports (443 and 10443 unless told) and the state
  // service on port 80; skips the test when this user may not bind them.
  // Lines added to the emulator's configuration by a test before StartRouter.
  std::string router_config;
  void StartRouter(const std::string& script = "", const std::string& https_ports = "443,10443");
  // The profile a key provisioned for the emulator would carry: slot 1 the emulator.
  void UseProfile(std::vector<std::string> wan = {});
  // The adapters: one (or one per address) with these default-route addresses.
  void UseLocalAddresses(const std::vector<std::string>& addresses);
  // How often the emulator's log shows a request ("start", "response", ...).
  int Requests(const std::string& name) const;
  // The same once `expected` of them have arrived or 10 s have passed: a try the client
  // gave up on may still be on its way to a router that never answers.
  int RequestsArrived(const std::string& name, int expected) const;
  // An address on loopback where nothing listens.
  std::string DeadAddress() const;

  test_support::TempDir dir;
  std::filesystem::path tools_dir = dir.path() / "tools";
  std::unique_ptr<test_support::RouterEmulatorProcess> router;
  platform::FakeAdapterTable adapters;
  RecordingIpsecRequests ipsec;
  RecordingDialog dialog;
  ConnectionHost host;
  std::optional<test_support::ScopedEnv> time_scale;
};

// strongSwan as the "linux" class looks for it, in `folder`: a swanctl program (a shell
// script answering by `cases`, the lines of a "case" on its first argument), a socket
// where charon's would be when `with_socket`, and the tunnel folder; the environment
// points there while it lives.
class StrongswanStandIn {
 public:
  StrongswanStandIn(const std::filesystem::path& folder, const std::string& cases, bool with_socket);
  ~StrongswanStandIn();
  StrongswanStandIn(const StrongswanStandIn&) = delete;
  StrongswanStandIn& operator=(const StrongswanStandIn&) = delete;

 private:
  std::filesystem::path socket_path_;
  int socket_fd_ = -1;
  std::optional<test_support::ScopedEnv> swanctl_, uri_, tunnel_folder_;
};

// What a router that lets the key in answers each request, as getweb would save it.
struct PlayedRouter {
  std::string lan_ip = "10.9.9.9";
  std::string psk = "TunnelPsk42";
  bool stolen = false;  // the start reply reports the key stolen, to be erased

  std::string ReplyTo(const std::string& reply_file) const;
};

// The reply file a getweb command line names after "-O".
std::string GetwebReplyFile(const std::string& command);

// The workers with a launcher that plays getweb against `played` instead of the real one
// and the emulator: each run saves its reply and logs it saved; any other program merely
// starts. Needs neither root nor a network.
class PlayedGetwebTest : public ConnectionTest {
 protected:
  PlayedGetwebTest();
  // Whether a getweb run for `reply_file` was started.
  bool Requested(std::string_view reply_file) const;

  PlayedRouter played;
  platform::FakeLauncher launcher;
  ConnectionHost fake_host{.launcher = launcher,
                           .adapters = adapters,
                           .ipsec_requests = ipsec,
                           .directory = tools_dir,
                           .os_version = [] { return std::nullopt; },
                           .read_profile = [] { return 1; },
                           .resolve = tunnel::ResolveIpv4Address};
};

}  // namespace vexakey::connection
