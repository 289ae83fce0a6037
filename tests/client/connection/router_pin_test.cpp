// A key's profile may carry its router's certificate: every getweb run to that router
// (start, response, stolen-key report, state query, echo, stop and its response) is then
// pinned to it through getweb's environment, and the command lines stay as they were.
// None of those command lines holds the router password (nor a soft key's): each run
// finds its URL on descriptor 3.
// First with a launcher that plays getweb, then with the real getweb and the router
// emulator.
#include <set>

#include "connect_worker.h"
#include "connection_fixture.h"
#include "connection_state.h"
#include "test_certificates.h"
#include "vexakey/base/getweb_protocol.h"
#include "vexakey/base/router_certificate.h"
#include "vexakey/connection/disconnect_worker.h"
#include "vexakey/connection/echo_monitor.h"
#include "vexakey/host/host_state.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/fake_launcher.h"
#include "vexakey/state/program_state.h"

namespace vexakey::connection {
namespace {

constexpr const char* kRefusedLine = "The router's certificate was refused.";
constexpr const char* kHttpsFail = "box Connection fail from program to router with HTTPS.";

class PinnedRequestsTest : public PlayedGetwebTest {
 protected:
  // Connect, one echo and a disconnect; or a connect that meets the stolen-key status.
  void Run() {
    ConnectWorker(fake_host, dialog);
    if (played.stolen) return;
    ASSERT_TRUE(dialog.Has("result 1")) << ::testing::PrintToString(dialog.lines);
    EchoMonitor monitor(fake_host);
    QueueWindow window;
    monitor.OnEchoTimer(kEchoTimerId, window);
    ASSERT_TRUE(window.RunQueued()) << "the echo never started";
    for (int i = 0; i < 500 && window.polling; ++i) {
      monitor.OnEchoTimer(kPollTimerId, window);
      window.RunQueued(10);
    }
    ASSERT_FALSE(window.polling) << "the echo was never judged";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the echo's thread ends on its own
    DisconnectWorker(fake_host, dialog);
    ASSERT_TRUE(dialog.Has("progress 1 Disconnect VPN OK.")) << ::testing::PrintToString(dialog.lines);
  }
};

TEST_F(PinnedRequestsTest, EveryRequestToTheRouterCarriesTheProfilesCertificate) {
  const std::string certificate = test_support::SampleCertificateLine();
  const struct {
    const char* name;
    bool soft_key;
    std::string profile_certificate;
    bool stolen;
    std::string pin;  // what every getweb run is given
    std::set<std::string> replies;
  } cases[] = {
      {"a key with its router's certificate", false, certificate, false, certificate,
       {"startvpn.txt", "startvpn2.txt", "getsysinfo.txt", "getconninfo.txt", "stopvpn.txt", "stopvpn2.txt"}},
      {"a stolen key's report", false, certificate, true, certificate, {"startvpn.txt", "erase.txt"}},
      {"a key without one", false, "", false, "",
       {"startvpn.txt", "startvpn2.txt", "getsysinfo.txt", "getconninfo.txt", "stopvpn.txt", "stopvpn2.txt"}},
      // A typed-in router comes with no certificate, whatever the profile held.
      {"soft-key login", true, certificate, false, "",
       {"startvpn.txt", "startvpn2.txt", "getsysinfo.txt", "getconninfo.txt", "stopvpn.txt", "stopvpn2.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRetryState();
    launcher.ClearCalls();
    dialog.lines.clear();
    UseProfile({"10.20.30.40"});
    key::g_AccountProfile.server_certificate = c.profile_certificate;
    state::g_bSoftKey = c.soft_key;
    if (c.soft_key) key::g_szKeySerial = "softkey_admin_Adm1nPass";
    played.stolen = c.stolen;

    Run();
    state::g_bSoftKey = false;

    std::set<std::string> replies;
    for (const platform::FakeLauncher::Call& call : launcher.Calls()) {
      if (!call.command_text.starts_with("getweb ")) continue;
      replies.insert(GetwebReplyFile(call.command_text));
      EXPECT_EQ(call.environment, (platform::ExtraEnvironment{{base::kRouterCertificateVariable, c.pin}}))
          << call.command_text;
      EXPECT_EQ(call.command_text.find("VEXAKEY"), std::string::npos) << call.command_text;
      EXPECT_EQ(call.command_text.find("Adm1nPass"), std::string::npos) << call.command_text;
      EXPECT_EQ(call.command_text.find("admin"), std::string::npos) << call.command_text;
      EXPECT_TRUE(call.command_text.ends_with(" -u 3")) << call.command_text;
      ASSERT_TRUE(call.input) << call.command_text;
      EXPECT_EQ(call.input->fd, 3);
      EXPECT_NE(call.input->data.find("Adm1nPass"), std::string::npos) << call.input->data;
      EXPECT_TRUE(call.input->data.ends_with("\n")) << call.input->data;
    }
    EXPECT_EQ(replies, c.replies);
  }
}

class PinnedRouterTest : public ConnectionTest {};

// The client reads getweb's log after the scaled wait of each try: getweb must have
// shaken hands by then, which under ThreadSanitizer takes it several times longer.
#if defined(__SANITIZE_THREAD__)
constexpr const char* kRefusalTimeScale = "0.1";
#else
constexpr const char* kRefusalTimeScale = "0.01";
#endif

// The emulator's own certificate is what a key provisioned there carries: the connect
// needs no CA in getweb's trust file then.
TEST_F(PinnedRouterTest, AKeyPinnedToItsRoutersCertificateConnectsWithoutTheCa) {
  StartRouter();
  key::g_AccountProfile.server_certificate = test_support::CertificateLine(router->ServerCertificateFile());
  std::filesystem::remove(tools_dir / "getweb-trust.pem");
  ConnectWorker(host, dialog);
  EXPECT_TRUE(dialog.Has("result 1")) << router->LogText() << ::testing::PrintToString(dialog.lines);
}

// A router that shows another certificate, even one of the CA in getweb's trust file, is
// not the key's router: no request reaches it, on either port.
TEST_F(PinnedRouterTest, ARouterWithAnotherCertificateOfATrustedCaIsRefused) {
  time_scale.emplace("VEXAKEY_TIME_SCALE", kRefusalTimeScale);
  StartRouter();
  key::g_AccountProfile.server_certificate = test_support::IssuedCertificateLine(
      router->CaCertificateFile(), router->CaKeyFile(), {{router->address()}, {}});
  ConnectWorker(host, dialog);
  EXPECT_FALSE(dialog.Has("result 1"));
  EXPECT_EQ(dialog.Details(), (std::vector<std::string>{kRefusedLine, "Try link by port 10443.", kRefusedLine}));
  EXPECT_TRUE(dialog.Has(kHttpsFail)) << ::testing::PrintToString(dialog.lines);
  EXPECT_EQ(Requests("start"), 0) << router->LogText();
  EXPECT_TRUE(ipsec.calls.empty());
}

}  // namespace
}  // namespace vexakey::connection
