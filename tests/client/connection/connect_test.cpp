// ConnectWorker against the router emulator with the real getweb: the way to a tunnel,
// the fallback order, the router's refusals and the stolen-key branch.
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "connect_worker.h"
#include "connection_fixture.h"
#include "connection_state.h"
#include "vexakey/host/host_state.h"
#include "vexakey/key/key_state.h"
#include "vexakey/router/getweb_stop.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {
namespace {

constexpr const char* kCaptionsConnect = "post 7 4";  // REQ_SET_CAPTIONS, Connect
constexpr const char* kLinkFailedTray = "post 8 6";   // REQ_TRAY_STATE, link failed
constexpr const char* kStartEcho = "post 10 0";       // REQ_START_ECHO
constexpr const char* kAccountDataFail = "box Fail to get the specific account data from router.";
constexpr const char* kHttpsFail = "box Connection fail from program to router with HTTPS.";

using ConnectTest = ConnectionTest;

TEST_F(ConnectTest, AKeyForTheRouterEndsConnectedWithTheEchoStarted) {
  StartRouter();
  ConnectWorker(host, dialog);
  const std::vector<std::string> expected_in_order = {
      "post 2 0",  // the buttons disabled first
      "progress 0 Start connection and challenge response protocol.",
      "progress 0 Got challenge from router.",
      "answer",
      "progress 0 Send response to router.",
      "progress 0 Got preshared key and IPSec SA data.",
      "detail 0 Set up VPN tunnel. (Local IP = 10.1.2.3)",
      "progress 0 Establishing VPN connection to router.",
      "result 1",
      kStartEcho};
  auto at = dialog.lines.begin();
  for (const std::string& line : expected_in_order) {
    at = std::find(at, dialog.lines.end(), line);
    ASSERT_NE(at, dialog.lines.end()) << "missing or out of order: " << line << "\n" << router->LogText();
  }
  EXPECT_TRUE(tunnel::g_bIpsecApplied);  // the result handler takes it from here
  EXPECT_FALSE(state::g_szCmdLine.Automatic());  // automatic mode is over
  EXPECT_EQ(state::g_szCmdLine.Get(), "");
  EXPECT_EQ(g_szLanIp, router->address());
  for (const std::string& line : dialog.lines) {
    EXPECT_EQ(line.find("TunnelPsk42"), std::string::npos) << line;
    EXPECT_EQ(line.find("Adm1nPass"), std::string::npos) << line;
  }
  for (const char* left : {"startvpn.txt", "startvpn2.txt", "getweb.log", "SetIPSec.exe"}) {
    EXPECT_FALSE(std::filesystem::exists(tools_dir / left)) << left;
  }
}

TEST_F(ConnectTest, WanSlotsOneAndThreeSkipTheEmptySecond) {
  StartRouter();
  UseProfile({DeadAddress(), "", router->address()});
  ConnectWorker(host, dialog);
  EXPECT_EQ(dialog.Details().front(), "Try link by next(3rd) connection interface.");
  EXPECT_TRUE(dialog.Has("result 1")) << router->LogText();
  EXPECT_EQ(g_nInterfaceIndex, 3);
}

TEST_F(ConnectTest, ProfilePort8443FallsBackTo443) {
  StartRouter();
  key::g_AccountProfile.port = "8443";
  ConnectWorker(host, dialog);
  EXPECT_EQ(dialog.Details().front(), "Try link by port 443.");
  EXPECT_TRUE(dialog.Has("result 1")) << router->LogText();
}

TEST_F(ConnectTest, ARouterThatNeverAnswersIsTriedFromEveryAddressAndPortThenReported) {
  time_scale.emplace("VEXAKEY_TIME_SCALE", "0.01");
  StartRouter("start hang 40\n");
  UseLocalAddresses({"10.1.2.3", "10.9.8.7"});
  ConnectWorker(host, dialog);
  EXPECT_EQ(dialog.Details(), (std::vector<std::string>{"Try link by next Local IP address. (10.9.8.7)",
                                                        "Try link by port 10443.",
                                                        "Try link by next Local IP address. (10.9.8.7)"}));
  EXPECT_EQ(RequestsArrived("start", 12), 12);  // three tries from each address on each port
  EXPECT_TRUE(dialog.Has(kHttpsFail));
  EXPECT_TRUE(dialog.Has(kCaptionsConnect));
  EXPECT_TRUE(dialog.Has(kLinkFailedTray));
  EXPECT_FALSE(dialog.Has("result 0"));  // no tunnel was set up, so there is nothing to remove
}

// A router that refuses the router login (HTTP 401): the tries and the port fallback keep
// their order and counts, each refusal ending its wait at once, and the failure says what
// the router refused and what to do about it: with a key its profile's login, which only
// a new export changes; with a soft key the login typed in.
TEST_F(ConnectTest, ARefusedRouterLoginSaysSoInsteadOfTheHttpsFailure) {
  StartRouter();
  const struct {
    bool soft_key;
    const texts::Triple* text;
  } cases[] = {{false, &texts::kKeyRouterLoginRefused}, {true, &texts::kRouterLoginRefused}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soft_key ? "soft key" : "USB key");
    dialog.lines.clear();
    ResetRetryState();
    UseProfile();
    key::g_AccountProfile.password = "Wr0ngPass";
    state::g_bSoftKey = c.soft_key;
    if (c.soft_key) {
      key::g_AccountProfile.group_name = "101";
      key::g_szKeySerial = "softkey_admin_Wr0ngPass";
    }
    const int before = Requests("start");
    ConnectWorker(host, dialog);
    state::g_bSoftKey = false;
    EXPECT_EQ(RequestsArrived("start", before + 6) - before, 6);  // three tries on each port
    EXPECT_EQ(dialog.Details(), std::vector<std::string>{"Try link by port 10443."});
    EXPECT_TRUE(dialog.Has("progress 2 " + std::string(c.text->en))) << router->LogText();
    EXPECT_TRUE(dialog.Has("box " + std::string(c.text->en)));
    EXPECT_FALSE(dialog.Has(kHttpsFail));
    EXPECT_FALSE(dialog.Has("answer"));
    EXPECT_TRUE(dialog.Has(kCaptionsConnect));
  }
}

// The user cancels while the router keeps a request unanswered: before the tunnel step
// (the start request) and after it (the state query through the tunnel). The getweb
// waited for is ended, so the run ends at once rather than after the try's wait (27 s
// here, at the real time scale); nothing else is tried or sent, a tunnel installed goes
// (the result handler removes it), the run says it was cancelled without a box and gives
// the Connect caption and the idle tray back, and the tools folder holds nothing of it.
TEST_F(ConnectTest, ACancelledConnectStopsAtOnceAndSaysSo) {
  time_scale.emplace("VEXAKEY_TIME_SCALE", "1");
  const struct {
    const char* script;
    const char* hung_request;
    bool tunnel_installed;
  } cases[] = {{"start hang 60\n", "start", false}, {"getconnstat hang 60\n", "getconnstat", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hung_request);
    router.reset();
    StartRouter(c.script);
    dialog.lines.clear();
    ResetRetryState();
    tunnel::g_bIpsecApplied = false;
    // The emulators of the cases share one log.
    const int starts = Requests("start"), queries = Requests("getconnstat");
    const int hung_before = c.tunnel_installed ? queries : starts;
    router::GetwebStop cancel;
    auto worker = std::async(std::launch::async, [&] { ConnectWorker(host, dialog, cancel); });
    ASSERT_EQ(RequestsArrived(c.hung_request, hung_before + 1), hung_before + 1) << router->LogText();
    cancel.Stop();
    // A worker that had to wait out the try would still be waiting.
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    worker.get();
    EXPECT_EQ(Requests("start") - starts, 1) << router->LogText();
    EXPECT_EQ(Requests("getconnstat") - queries, c.tunnel_installed ? 1 : 0);
    EXPECT_EQ(dialog.Has("result 0"), c.tunnel_installed);
    EXPECT_FALSE(dialog.Has("result 1"));
    for (const std::string& detail : dialog.Details()) EXPECT_FALSE(detail.starts_with("Try link")) << detail;
    const std::vector<std::string> ending = {"progress 0 The VPN connection was cancelled.", "post 1 0", "menu",
                                             kCaptionsConnect, "post 8 5"};  // the tray idle, no failure balloon
    auto at = dialog.lines.begin();
    for (const std::string& line : ending) {
      at = std::find(at, dialog.lines.end(), line);
      ASSERT_NE(at, dialog.lines.end()) << "missing or out of order: " << line;
    }
    for (const std::string& line : dialog.lines) EXPECT_FALSE(line.starts_with("box ")) << line;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tools_dir)) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"getweb", "getweb-trust.pem"}));
  }
}

TEST_F(ConnectTest, RefusedResponsesAskForThreeChallengesThenFailWithoutFallingBack) {
  StartRouter("response status -8\n");
  UseLocalAddresses({"10.1.2.3", "10.9.8.7"});
  ConnectWorker(host, dialog);
  EXPECT_EQ(Requests("start"), 3) << router->LogText();
  EXPECT_EQ(Requests("response"), 3);
  EXPECT_EQ(dialog.Count("progress 0 Return to challenge response protocol and connect again."), 2);
  EXPECT_TRUE(dialog.Has(kAccountDataFail));
  for (const std::string& detail : dialog.Details()) EXPECT_EQ(detail.find("Try link"), std::string::npos) << detail;
  EXPECT_TRUE(dialog.Has(kCaptionsConnect));
}

TEST_F(ConnectTest, AStolenKeyToBeClearedIsErasedReportedAndTheClientEnds) {
  StartRouter("start stolen -11 clear\n");
  ConnectWorker(host, dialog);
  EXPECT_TRUE(dialog.Has("erase"));
  EXPECT_EQ(dialog.lines.back(), "exit");
  EXPECT_FALSE(dialog.Has("answer"));
  EXPECT_TRUE(ipsec.calls.empty());  // no tunnel
  // The report is not waited for; give it time to arrive.
  for (int i = 0; i < 100 && Requests("stolenreport") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(router->LogText().find("stolenaction=1"), std::string::npos) << router->LogText();
}

TEST_F(ConnectTest, SoftKeySendsAnEmptyResponseWithoutAskingTheToken) {
  StartRouter();
  state::g_bSoftKey = true;
  key::g_AccountProfile.group_name = "101";
  key::g_szKeySerial = "softkey_admin_Adm1nPass";
  ConnectWorker(host, dialog);
  state::g_bSoftKey = false;
  EXPECT_FALSE(dialog.Has("answer"));
  EXPECT_TRUE(dialog.Has("result 1")) << router->LogText();
  EXPECT_EQ(host::g_szLocalMac, "02-00-00-00-00-01") << "the MAC of the local address in use is announced";
}

TEST_F(ConnectTest, NoAdapterEndsAtOnceAndKeepsAutomaticMode) {
  adapters.SetAdapters(std::vector<platform::AdapterEntry>{});
  ConnectWorker(host, dialog);
  EXPECT_EQ(dialog.lines, (std::vector<std::string>{"box No available NIC!", "post 1 0", "menu"}));
  EXPECT_TRUE(state::g_szCmdLine.Automatic());
  EXPECT_EQ(state::g_szCmdLine.Get(), "VexaKey -A");
}

// On Linux: without a usable strongSwan nothing would protect the state query and the
// echoes, so the connect ends failed and says what is missing, unless the router is on
// this PC; a charon that cannot bring the tunnel up fails the connect the way a failed
// state query does, without asking the router through a tunnel that is not there.
// What a swanctl stand-in answers: the lines of a shell "case" on its first argument.
constexpr const char* kRefusesProposals =
    "  --list-conns) echo 'list-conns reply {}' ;;\n"
    "  --load-conns) echo 'successfully loaded 1 connections, 0 unloaded' ;;\n"
    "  --initiate) echo '[IKE] received NO_PROPOSAL_CHOSEN error notify'\n"
    "              echo \"initiate failed: establishing CHILD_SA 'vexakey' failed\"; exit 1 ;;\n";
constexpr const char* kListsNothing = "  --list-conns) echo 'list-conns reply {}' ;;\n";
constexpr const char* kCannotConnect =
    "  *) echo \"connecting to 'unix:///var/run/charon.vici' failed: Connection refused\"; exit 1 ;;\n";
constexpr const char* kListsAnother =
    "  --list-conns) echo 'list-conn event {office {local_addrs=[%any]}}'; echo 'list-conns reply {}' ;;\n";
constexpr const char* kCharonNotRunningBox =
    "The VPN tunnel cannot be set up: strongSwan's charon is not running, or this user may not use its socket. "
    "See \"The tunnel on Linux\" in the VexaKey README.";

class LinuxConnectTest : public ConnectTest {
 public:
  LinuxConnectTest() {
    host.os_version = [] { return platform::OsVersion{6, 1, 0, platform::kPlatformLinux}; };
  }

  // A swanctl stand-in answering by `cases`, and a socket where charon's would be.
  void UseSwanctl(const char* cases, bool with_socket) { strongswan_.emplace(dir.path(), cases, with_socket); }

 private:
  test_support::ScopedEnv no_swanctl_{"VEXAKEY_SWANCTL", ""};
  std::optional<StrongswanStandIn> strongswan_;
};

TEST_F(LinuxConnectTest, ARouterOnThisPcGoesWithoutATunnelAndSaysSoOnce) {
  // The first address's three state queries fail, so the run makes a second pass.
  StartRouter("getconnstat:1 status -18\ngetconnstat:2 status -18\ngetconnstat:3 status -18\n");
  UseLocalAddresses({"10.1.2.3", "10.1.2.4"});
  ConnectWorker(host, dialog);
  EXPECT_EQ(tunnel::g_szOsClass, "other");
  EXPECT_TRUE(dialog.Has("detail 0 Try link by next Local IP address. (10.1.2.4)"));
  EXPECT_EQ(dialog.Count("detail 0 " + std::string(tunnel::kNoTunnelForThisPcLine)), 1);
  EXPECT_TRUE(dialog.Has("result 1")) << router->LogText();
}

// What the user reads for each way strongSwan can be missing, and that the router's LAN
// address hears nothing: the run ends at once, without trying other addresses or ports.
struct UnusableStrongswanCase {
  const char* name;
  std::function<void(LinuxConnectTest&)> arrange;
  const char* box;
};

void PrintTo(const UnusableStrongswanCase& row, std::ostream* out) { *out << row.name; }

class UnusableStrongswanTest : public LinuxConnectTest,
                               public ::testing::WithParamInterface<UnusableStrongswanCase> {};

TEST_P(UnusableStrongswanTest, ARouterElsewhereIsNeverAskedInClearAndTheUserLearnsWhatIsMissing) {
  GetParam().arrange(*this);
  router_config = "lanip 10.77.9.9\n";  // a branch LAN, reachable only through a tunnel
  StartRouter();
  UseLocalAddresses({"10.1.2.3", "10.1.2.4"});
  ConnectWorker(host, dialog);
  EXPECT_TRUE(dialog.Has(std::string("box ") + GetParam().box)) << ::testing::PrintToString(dialog.lines);
  EXPECT_TRUE(dialog.Has(std::string("progress 2 ") + GetParam().box));
  EXPECT_EQ(Requests("getconnstat"), 0) << router->LogText();
  EXPECT_EQ(Requests("response"), 1) << "no second pass";
  EXPECT_FALSE(dialog.Has("result 1"));
  EXPECT_TRUE(dialog.Has(kCaptionsConnect));
  EXPECT_TRUE(dialog.Has(kLinkFailedTray));
  EXPECT_FALSE(tunnel::g_bIpsecApplied);
  for (const std::string& detail : dialog.Details()) EXPECT_EQ(detail.find("Try link"), std::string::npos) << detail;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tunnel" / "vexakey.conf"));
}

INSTANTIATE_TEST_SUITE_P(
    Linux, UnusableStrongswanTest,
    ::testing::Values(
        UnusableStrongswanCase{"NoSwanctl", [](LinuxConnectTest&) {},
                               "The VPN tunnel cannot be set up: strongSwan's swanctl is not installed on this PC. "
                               "See \"The tunnel on Linux\" in the VexaKey README."},
        UnusableStrongswanCase{"NoCharonSocket", [](LinuxConnectTest& test) { test.UseSwanctl(kListsNothing, false); },
                               kCharonNotRunningBox},
        UnusableStrongswanCase{"CharonNotAnswering",
                               [](LinuxConnectTest& test) { test.UseSwanctl(kCannotConnect, true); },
                               kCharonNotRunningBox},
        UnusableStrongswanCase{"CharonHoldsOthers",
                               [](LinuxConnectTest& test) { test.UseSwanctl(kListsAnother, true); },
                               "The VPN tunnel cannot be set up: strongSwan's charon holds other connections, which "
                               "the client must not unload. See \"The tunnel on Linux\" in the VexaKey README."}),
    [](const ::testing::TestParamInfo<UnusableStrongswanCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(LinuxConnectTest, ATunnelCharonRefusesFailsLikeAFailedStateQuery) {
  UseSwanctl(kRefusesProposals, true);
  StartRouter();
  ConnectWorker(host, dialog);
  EXPECT_EQ(tunnel::g_szOsClass, "linux");
  EXPECT_FALSE(dialog.Has("detail 0 " + std::string(tunnel::kNoTunnelForThisPcLine)));
  const std::string refused = "detail 0 The IPsec tunnel was not set up: the router refused the IKE or ESP proposals.";
  EXPECT_EQ(dialog.Count(refused), 2) << "once on each port";
  EXPECT_TRUE(dialog.Has("detail 0 Try link by port 10443."));
  EXPECT_EQ(Requests("getconnstat"), 0) << router->LogText();
  EXPECT_TRUE(dialog.Has("result 0"));
  EXPECT_FALSE(dialog.Has("result 1"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tunnel" / "vexakey.conf"));
}

}  // namespace
}  // namespace vexakey::connection
