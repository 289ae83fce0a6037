// DisconnectWorker and the echo monitor against the router emulator.
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "connection_fixture.h"
#include "connection_state.h"
#include "vexakey/connection/disconnect_worker.h"
#include "vexakey/connection/echo_monitor.h"
#include "vexakey/host/host_state.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/started_programs.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/tunnel/ipsec_policy.h"

namespace vexakey::connection {
namespace {

class DisconnectTest : public ConnectionTest {
 protected:
  // What a connect to the emulator leaves behind.
  void Connected() {
    g_szRouterAddr = router->address();
    g_szPort = "443";
    g_szLanIp = router->address();
    host::g_szLocalIp = "10.1.2.3";
  }
};

TEST_F(DisconnectTest, AStopAnsweredWithNoConnectionCountsAsDoneAndRemovesThePolicy) {
  StartRouter("stopresponse status -18\n");
  Connected();
  DisconnectWorker(host, dialog);
  EXPECT_TRUE(dialog.Has("progress 0 Handshaking for stop VPN connection."));
  EXPECT_TRUE(dialog.Has("answer"));
  EXPECT_EQ(ipsec.calls, (std::vector<std::string>{"close 2", "stop timers"}));
  EXPECT_TRUE(dialog.Has("post 7 4"));  // Connect caption
  EXPECT_TRUE(dialog.Has("post 8 4"));  // tray: disconnected
  EXPECT_EQ(dialog.lines.back(), "progress 1 Disconnect VPN OK.");
}

TEST_F(DisconnectTest, AStopNeverAnsweredKeepsTheConnection) {
  time_scale.emplace("VEXAKEY_TIME_SCALE", "0.01");
  StartRouter("stop hang 40\n");
  Connected();
  DisconnectWorker(host, dialog);
  EXPECT_EQ(RequestsArrived("stop", 3), 3);
  EXPECT_TRUE(dialog.Has("box Connection fail from program to router with HTTPS."));
  EXPECT_TRUE(dialog.Has("post 7 3"));  // the caption stays Disconnect
  EXPECT_TRUE(ipsec.calls.empty());     // the policy stays
  EXPECT_FALSE(dialog.Has("progress 1 Disconnect VPN OK."));
  EXPECT_EQ(dialog.lines.back(), "post 10 0");  // still connected: the echo starts again
}

class EchoTest : public DisconnectTest {
 protected:
  // One tick of timer 1222, then ticks of 1223 until the echo is judged.
  void Echo() {
    monitor.OnEchoTimer(kEchoTimerId, window);
    ASSERT_TRUE(window.RunQueued()) << "the echo never started";
    ASSERT_TRUE(window.polling);
    for (int i = 0; i < 500 && window.polling; ++i) {
      monitor.OnEchoTimer(kPollTimerId, window);
      window.RunQueued(10);
    }
    ASSERT_FALSE(window.polling) << "the echo was never judged";
  }

  void TearDown() override {
    // The last echo's waiting thread ends on its own; let it before the record goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  QueueWindow window;
  EchoMonitor monitor{host};
};

TEST_F(EchoTest, FiveFailedEchoesThenAGoodOneKeepTheConnection) {
  std::string script = "echo status 0\n";
  for (int i = 1; i <= 5; ++i) script += "echo:" + std::to_string(i) + " status -18\n";
  StartRouter(script);
  Connected();
  for (int i = 1; i <= 5; ++i) {
    Echo();
    EXPECT_EQ(g_nEchoFailures, i);
  }
  Echo();
  EXPECT_EQ(g_nEchoFailures, 0);
  EXPECT_TRUE(window.lines.empty()) << window.lines.front();
  EXPECT_EQ(Requests("echo"), 6);
}

TEST_F(EchoTest, SixFailedEchoesEndTheConnectionOnce) {
  StartRouter("echo status -18\n");
  Connected();
  tunnel::g_bIpsecApplied = false;  // cleared by the result handler when the connect succeeded
  for (int i = 0; i < 6; ++i) Echo();
  EXPECT_EQ(window.lines, (std::vector<std::string>{"remove policy", "2 VPN connection is stopped!", "captions 4",
                                                    "tray 4", "box VPN connection is stopped!"}));
  EXPECT_EQ(g_nEchoFailures, 0);
}

// Children of this process named `name`, as /proc tells their names.
int RunningChildrenNamed(const std::string& name) {
  int count = 0;
  for (const pid_t child : platform::RunningChildren()) {
    std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
    std::string text;
    if (std::getline(comm, text) && text == name) ++count;
  }
  return count;
}

bool AwaitNoChildNamed(const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (RunningChildrenNamed(name) > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Stopping the echo timers ends the echo in flight, getweb and all: the stop dialogue
// that follows uses getweb's one log, and a router that never answers the echo must not
// keep a getweb running beside it.
TEST_F(EchoTest, AnEchoInFlightEndsWhenTheTimersStop) {
  time_scale.emplace("VEXAKEY_TIME_SCALE", "0.01");
  StartRouter("echo hang 3000\n");
  Connected();
  monitor.OnEchoTimer(kEchoTimerId, window);
  ASSERT_TRUE(window.RunQueued()) << "the echo never started";
  ASSERT_EQ(RequestsArrived("echo", 1), 1);
  EXPECT_EQ(RunningChildrenNamed("getweb"), 1);
  monitor.Forget();
  EXPECT_TRUE(AwaitNoChildNamed("getweb"));
}

}  // namespace
}  // namespace vexakey::connection
