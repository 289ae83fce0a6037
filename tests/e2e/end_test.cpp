// Ends that do not come from the window's buttons, as a user's desktop brings them: a
// logout's SIGTERM, a closed terminal's SIGHUP, Ctrl-C, Escape and the window manager's
// close while connected. Each takes the connection down on the router before the client
// is gone, and leaves no reply file and no getweb behind.
#include <signal.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <optional>
#include <string>

#include "e2e_fixture.h"
#include "e2e_window.h"
#include "scripted_message_boxes.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/host/host_state.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/messages.h"

namespace e2e {
namespace {

constexpr int kConnectMs = 60000;
constexpr int kEndMs = 30000;

// What a getweb run may leave in the client's work folder.
std::vector<std::string> LeftInWorkFolder(const std::filesystem::path& work_folder) {
  std::vector<std::string> left;
  for (const char* name : {"startvpn.txt", "startvpn2.txt", "getsysinfo.txt", "getconninfo.txt", "stopvpn.txt",
                           "stopvpn2.txt", "getweb.log"}) {
    if (std::filesystem::exists(work_folder / name)) left.emplace_back(name);
  }
  return left;
}

struct EndSignal {
  int number;
  const char* name;
};

void PrintTo(const EndSignal& signal, std::ostream* out) { *out << signal.name; }

class EndSignalTest : public EndToEndTest, public ::testing::WithParamInterface<EndSignal> {};

TEST_P(EndSignalTest, WhileConnectedTheClientStopsTheConnectionOnTheRouterAndEnds) {
  if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
  QProcess client;
  // The stop dialogue's waits are scaled too: enough for getweb on a loaded machine.
  StartAutomatically(client, "0.2");
  ASSERT_TRUE(client.waitForStarted());
  const bool connected =
      WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  if (!connected) client.kill();
  ASSERT_TRUE(connected) << ClientLog() << router->LogText() << client.readAllStandardError().toStdString();

  ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), GetParam().number), 0);
  const bool ended = client.waitForFinished(kEndMs);
  if (!ended) client.kill();
  ASSERT_TRUE(ended) << ClientLog();
  EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_NE(ClientLog().find(std::string("The client was asked to end (") + GetParam().name + ")"), std::string::npos)
      << ClientLog();
  EXPECT_EQ(Requests("stop"), 1) << router->LogText() << ClientLog();
  EXPECT_EQ(Requests("stopresponse"), 1) << router->LogText() << ClientLog();
  EXPECT_EQ(LeftInWorkFolder(WorkFolder()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest,
                         ::testing::Values(EndSignal{SIGTERM, "SIGTERM"}, EndSignal{SIGHUP, "SIGHUP"},
                                           EndSignal{SIGINT, "SIGINT"}),
                         [](const ::testing::TestParamInfo<EndSignal>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The window, connected, closed with Escape or by the window manager.
class CloseWhileConnectedTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
    dialog =
        StartWindow(vexakey::app::kUserEdition, base / "VexaKey", boxes, features.Parts(), [this] { ended = true; });
    qobject_cast<QLineEdit*>(dialog->Control(1007))->setText(kUserPin);
    ClickButton(*dialog, 1025);  // log in
    ClickButton(*dialog, 1025);  // connect
    ASSERT_TRUE(WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs))
        << ClientLog() << router->LogText();
  }

  void TearDown() override { EndWindow(dialog); }

  // The end's stop dialogue waits as long as it would for a user.
  void EndAtFullLength() { full_length.emplace("VEXAKEY_TIME_SCALE", "1"); }

  void PressEscape() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &press);
  }

  std::string ConfirmDisconnect() const {
    return std::string(vexakey::texts::Pick(vexakey::texts::kConfirmDisconnect, vexakey::state::g_nLanguage));
  }

  client_test::ScriptedMessageBoxes boxes;
  vexakey::app::ClientFeatures features;
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog;
  bool ended = false;
  std::optional<test_support::ScopedEnv> full_length;
};

TEST_F(CloseWhileConnectedTest, EscapeAsksAndNoKeepsTheConnection) {
  boxes.answers = {false};
  PressEscape();
  EXPECT_EQ(boxes.questions, std::vector<std::string>{ConfirmDisconnect()});
  EXPECT_FALSE(ended);
  EXPECT_FALSE(dialog->Exited());
  EXPECT_EQ(Requests("stop"), 0);
}

TEST_F(CloseWhileConnectedTest, EscapeAnsweredYesStopsTheConnectionOnTheRouterBeforeTheEnd) {
  boxes.answers = {true};
  EndAtFullLength();
  PressEscape();
  EXPECT_EQ(boxes.questions, std::vector<std::string>{ConfirmDisconnect()});
  ASSERT_TRUE(WaitUntil([&] { return ended; }, kEndMs)) << ClientLog();
  EXPECT_EQ(Requests("stopresponse"), 1) << router->LogText() << ClientLog();
  EXPECT_EQ(LeftInWorkFolder(WorkFolder()), std::vector<std::string>{});
}

TEST_F(CloseWhileConnectedTest, TheWindowManagersCloseAsksAsEscapeDoes) {
  boxes.answers = {true};
  EndAtFullLength();
  dialog->show();  // the window manager closes a window on screen
  dialog->close();
  EXPECT_EQ(boxes.questions, std::vector<std::string>{ConfirmDisconnect()});
  ASSERT_TRUE(WaitUntil([&] { return ended; }, kEndMs)) << ClientLog();
  EXPECT_EQ(Requests("stopresponse"), 1) << router->LogText() << ClientLog();
}

}  // namespace
}  // namespace e2e
