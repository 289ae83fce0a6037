// A user with a provisioned key connects to the router, the echo watches the tunnel,
// and a disconnect ends it: once as the built program started automatically, once in the
// window driven as a user would. The key carries the router's certificate, so every
// request is pinned to it; a router that shows another certificate is refused.
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

#include "command_line_watch.h"
#include "e2e_fixture.h"
#include "e2e_window.h"
#include "scripted_message_boxes.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/token_readers.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/host/host_state.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace e2e {
namespace {

constexpr int kConnectMs = 60000;
constexpr int kEchoesMs = 30000;

std::string Caption(const vexakey::texts::Triple& caption) {
  return std::string(vexakey::texts::Pick(caption, vexakey::state::g_nLanguage));
}

void ExpectNoSecretIn(const std::string& text, const std::string& where) {
  for (const char* secret : {kUserPin, kRouterPassword, kPsk, kAccessCode}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where;
  }
}

TEST_F(EndToEndTest, TheAutomaticStartConnectsAndTheEchoKeepsWatching) {
  if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
  QProcess client;
  StartAutomatically(client);
  ASSERT_TRUE(client.waitForStarted());
  const bool connected =
      WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  const bool echoing = connected && WaitUntil([&] { return Requests("echo") >= 2; }, kEchoesMs);
  client.kill();
  client.waitForFinished();
  ASSERT_TRUE(connected) << ClientLog() << router->LogText() << client.readAllStandardError().toStdString();
  EXPECT_TRUE(echoing) << router->LogText();
  EXPECT_EQ(Requests("getconnstat"), 1);
  ExpectNoSecretIn(ClientLog(), "the client's log");
  ExpectNoSecretIn(router->LogText(), "the router's log");
}

class WindowTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
    // The base directory is the folder of the program it starts as.
    dialog = StartWindow(vexakey::app::kUserEdition, base / "VexaKey", boxes, features.Parts(), [] {});
  }

  void TearDown() override {
    EndWindow(dialog);
    QDir::setCurrent(previous_dir);
  }

  void Click(int id) { ClickButton(*dialog, id); }

  QString previous_dir = QDir::currentPath();
  client_test::ScriptedMessageBoxes boxes;
  vexakey::app::ClientFeatures features;
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog;
};

TEST_F(WindowTest, ConnectThenDisconnectAsAUserWould) {
  qobject_cast<QLineEdit*>(dialog->Control(1007))->setText(kUserPin);
  Click(1025);  // log in
  ASSERT_EQ(dialog->ControlText(1025), Caption(vexakey::texts::kConnectCaption))
      << (boxes.texts.empty() ? "" : boxes.texts.back());
  Click(1025);  // connect
  ASSERT_TRUE(WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs))
      << ClientLog() << router->LogText();
  EXPECT_EQ(dialog->ControlText(1025), Caption(vexakey::texts::kDisconnectCaption));
  EXPECT_TRUE(dialog->Control(1025)->isEnabled());
  EXPECT_TRUE(WaitUntil([&] { return Requests("echo") >= 2; }, kEchoesMs)) << router->LogText();

  Click(1025);  // disconnect
  ASSERT_TRUE(WaitUntil([&] { return ClientLog().find("Disconnect VPN OK.") != std::string::npos; }, kConnectMs))
      << ClientLog() << router->LogText();
  EXPECT_EQ(dialog->ControlText(1025), Caption(vexakey::texts::kConnectCaption));
  EXPECT_EQ(Requests("stopresponse"), 1);
  const int echoes = Requests("echo");
  WaitUntil([] { return false; }, 4000);  // longer than an echo period
  EXPECT_EQ(Requests("echo"), echoes) << "the echo stops with the connection";
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  ExpectNoSecretIn(ClientLog(), "the client's log");
}

// Every program the client starts through a connect, the echoes and a disconnect is
// watched while it runs: none shows the router password, the PIN, the preshared key or
// the access code in its command line, which every user of the machine can read. getweb
// lives for milliseconds, so the watch must have seen it run for a clean result to count.
TEST_F(WindowTest, NoSecretStandsInAnyCommandLineThroughAConnectTheEchoesAndADisconnect) {
  const std::map<std::string, std::string> secrets = {
      {"router password", kRouterPassword}, {"PIN", kUserPin}, {"preshared key", kPsk}, {"access code", kAccessCode}};
  {
    // The watch sees a secret where one stands.
    CommandLineWatch planted(secrets);
    const auto program = vexakey::platform::SystemLauncher().StartWatched(std::string("sh -c \"sleep 0.3\" ") + kPsk, base);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->WaitForExit(10000));
    planted.Stop();
    const std::vector<std::string> found = planted.Findings();
    ASSERT_EQ(found.size(), 1u) << "the watch cannot see command lines: " << ::testing::PrintToString(found);
    EXPECT_TRUE(found[0].starts_with("preshared key in sh (pid ")) << found[0];
  }
  CommandLineWatch watch(secrets);
  qobject_cast<QLineEdit*>(dialog->Control(1007))->setText(kUserPin);
  Click(1025);  // log in
  ASSERT_EQ(dialog->ControlText(1025), Caption(vexakey::texts::kConnectCaption));
  Click(1025);  // connect
  ASSERT_TRUE(WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs))
      << ClientLog() << router->LogText();
  EXPECT_TRUE(WaitUntil([&] { return Requests("echo") >= 2; }, kEchoesMs)) << router->LogText();
  Click(1025);  // disconnect
  ASSERT_TRUE(WaitUntil([&] { return ClientLog().find("Disconnect VPN OK.") != std::string::npos; }, kConnectMs))
      << ClientLog() << router->LogText();
  watch.Stop();

  const std::vector<std::string> findings = watch.Findings();
  EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);
  const std::map<std::string, int> programs = watch.ProgramsSeen();
  const auto getweb = programs.find("getweb");
  EXPECT_TRUE(getweb != programs.end() && getweb->second >= 1)
      << "the watch never saw getweb run (" << watch.Rounds() << " rounds): " << ::testing::PrintToString(programs);
}

// The user cancels a connect in the window while the router keeps its answer back: to the
// start request, then to the state query after the tunnel step. While the connect runs
// the action button reads Cancel; a click ends the connect at once (a try would wait 27 s
// for the router here, at the real time scale), takes away the tunnel policy already
// installed, and gives the Connect caption back, the message list saying it was
// cancelled. No box, no reply file and no getweb log stay behind.
// The same window with a router the test scripts as it goes (ReloadScript needs a script
// from the start).
class ScriptedRouterWindowTest : public WindowTest {
 protected:
  ScriptedRouterWindowTest() { router_script = "# scripted by the test\n"; }
};

TEST_F(ScriptedRouterWindowTest, ACancelledConnectEndsAtOnceAndGivesTheConnectCaptionBack) {
  test_support::ScopedEnv real_time("VEXAKEY_TIME_SCALE", "1");
  qobject_cast<QLineEdit*>(dialog->Control(1007))->setText(kUserPin);
  Click(1025);  // log in
  ASSERT_EQ(dialog->ControlText(1025), Caption(vexakey::texts::kConnectCaption));
  const auto shows = [&](const vexakey::texts::Triple& caption) {
    return dialog->ControlText(1025) == Caption(caption) && dialog->Control(1025)->isEnabled();
  };
  const struct {
    const char* script;
    const char* hung_request;
    bool tunnel_installed;
  } cases[] = {{"start hang 60\n", "start", false}, {"getconnstat hang 60\n", "getconnstat", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hung_request);
    ASSERT_TRUE(router->ReloadScript(c.script));
    const int before = Requests(c.hung_request);
    Click(1025);  // connect
    ASSERT_TRUE(WaitUntil([&] { return Requests(c.hung_request) > before && shows(vexakey::texts::kCancelCaption); },
                          kConnectMs))
        << ClientLog() << router->LogText();
    EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue).empty(), !c.tunnel_installed);
    Click(1025);  // cancel
    ASSERT_TRUE(WaitUntil([&] { return shows(vexakey::texts::kConnectCaption); }, 10000)) << ClientLog();
    EXPECT_NE(ClientLog().find("The VPN connection was cancelled."), std::string::npos) << ClientLog();
    EXPECT_EQ(ClientLog().find("VPN connection failed !"), std::string::npos) << ClientLog();
    EXPECT_EQ(Requests(c.hung_request), before + 1) << router->LogText();
    EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue), "");  // no tunnel policy left
    EXPECT_FALSE(vexakey::tunnel::g_bIpsecApplied);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    for (const char* left : {"startvpn.txt", "startvpn2.txt", "getsysinfo.txt", "getweb.log"}) {
      EXPECT_FALSE(std::filesystem::exists(WorkFolder() / left)) << left;
    }
  }
}

// The router now shows another certificate, issued by the very CA getweb's trust file
// holds: without the pin it would pass. The key's requests refuse it before any reaches
// the router, and the user reads why.
TEST_F(WindowTest, ARouterShowingAnotherCertificateOfATrustedCaIsRefused) {
  RestartRouterWithANewCertificate();
  qobject_cast<QLineEdit*>(dialog->Control(1007))->setText(kUserPin);
  Click(1025);  // log in
  ASSERT_EQ(dialog->ControlText(1025), Caption(vexakey::texts::kConnectCaption));
  Click(1025);  // connect
  ASSERT_TRUE(WaitUntil(
      [&] { return ClientLog().find("Connection fail from program to router with HTTPS.") != std::string::npos; },
      kConnectMs))
      << ClientLog() << router->LogText();
  EXPECT_NE(ClientLog().find("The router's certificate was refused."), std::string::npos) << ClientLog();
  EXPECT_EQ(ClientLog().find("VPN connection OK."), std::string::npos) << ClientLog();
  EXPECT_TRUE(WaitUntil([&] { return !boxes.texts.empty(); }, 5000));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{std::string(vexakey::texts::Pick(
                             vexakey::router::kHttpsConnectionFail, vexakey::state::g_nLanguage))});
  EXPECT_EQ(Requests("start"), 0) << router->LogText();
  // The connect's ending gives the Connect caption back right after the box.
  EXPECT_TRUE(WaitUntil([&] { return dialog->ControlText(1025) == Caption(vexakey::texts::kConnectCaption); }, 5000));
}

}  // namespace
}  // namespace e2e
