// Ends from outside the window's buttons: a signal, the end of the session, a pulled key.
// A live connection is taken down first (the tunnel at once, then the stop dialogue
// within its limit); nothing waits for a click meanwhile.
#include <signal.h>

#include <QListWidget>

#include <algorithm>

#include "dialog_fixture.h"
#include "end_signals.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/worker/worker_protocol.h"
#include "UTAPI.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;

class EndTest : public DialogTest {
 protected:
  // Logged in, on the connection page, connected.
  void StartConnected() {
    tokens.InsertKey("key", 0);
    Start();
    Click(1025);
    ASSERT_EQ(g_nPage, texts::PAGE_CONNECTION);
    dialog->SetCaptions(3);
  }

  // Position of the first call named `call`; calls.size() when there is none.
  std::size_t CallAt(const std::string& call) const {
    return static_cast<std::size_t>(std::find(features.calls.begin(), features.calls.end(), call) -
                                    features.calls.begin());
  }

  bool Listed(const std::string& line) const {
    const auto* list = static_cast<QListWidget*>(dialog->Control(1037));
    for (int row = 0; row < list->count(); ++row) {
      if (list->item(row)->text().toStdString().find(line) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(EndTest, AskedToEndWhileConnectedTheTunnelGoesFirstThenTheRouterIsToldThenTheEnd) {
  StartConnected();
  features.hold_disconnect_before_end = true;
  dialog->EndOnRequest("asked to end");
  EXPECT_LT(CallAt("ApplyIpsecPolicy 2"), CallAt("DisconnectBeforeEnd"));
  ASSERT_TRUE(features.Called("DisconnectBeforeEnd"));
  EXPECT_EQ(process_ends, 0) << "the stop dialogue is under way";
  EXPECT_TRUE(Listed("asked to end"));

  vexakey::worker::g_szMsgBoxText.Set("The router did not confirm.");
  dialog->ShowMessageBox();  // a worker's box while ending
  EXPECT_TRUE(boxes.texts.empty()) << "nothing may wait for a click";

  features.held_disconnect_end();
  EXPECT_EQ(process_ends, 1);
}

TEST_F(EndTest, AskedTwiceTheClientEndsWithoutWaitingForTheRouter) {
  StartConnected();
  features.hold_disconnect_before_end = true;
  dialog->EndOnRequest("first");
  dialog->EndOnRequest("second");
  EXPECT_EQ(process_ends, 1);
  features.held_disconnect_end();  // a late end of the worker changes nothing
  EXPECT_EQ(process_ends, 1);
}

TEST_F(EndTest, AskedToEndWithoutAConnectionTheClientEndsAtOnce) {
  tokens.InsertKey("key", 0);
  Start();
  dialog->EndOnRequest("asked to end");
  EXPECT_EQ(process_ends, 1);
  EXPECT_FALSE(features.Called("DisconnectBeforeEnd"));
  EXPECT_TRUE(features.Called("ApplyIpsecPolicy 2"));
}

TEST_F(EndTest, APulledKeyWhileConnectedIsToldThenTheConnectionIsStoppedThenTheEnd) {
  ASSERT_EQ(UT_SetDevChgFuncParam(20, 0, 0, 0), 0u);
  StartConnected();
  tokens.Remove(0);
  ASSERT_TRUE(WaitUntil([&] { return process_ends > 0; }));
  EXPECT_TRUE(Listed("The USB key was pulled out"));
  EXPECT_LT(CallAt("UpdateTrayIcon 4"), CallAt("DisconnectBeforeEnd")) << "the notification";
  EXPECT_LT(CallAt("ApplyIpsecPolicy 2"), CallAt("DisconnectBeforeEnd"));
  EXPECT_EQ(process_ends, 1);
}

TEST_F(EndTest, EscapeWhileConnectedAsksAndNoKeepsTheConnection) {
  StartConnected();
  boxes.answers = {false};
  static_cast<QDialog&>(*dialog).reject();  // what Escape and the window manager's close call
  EXPECT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(process_ends, 0);
  EXPECT_FALSE(features.Called("ApplyIpsecPolicy 2"));
}

TEST_F(EndTest, EscapeWhileConnectedAnsweredYesStopsTheConnectionBeforeTheEnd) {
  StartConnected();
  boxes.answers = {true};
  static_cast<QDialog&>(*dialog).reject();
  EXPECT_EQ(boxes.questions.size(), 1u);
  EXPECT_TRUE(features.Called("DisconnectBeforeEnd"));
  EXPECT_EQ(process_ends, 1);
}

TEST(EndSignalsTest, EachEndSignalReachesTheEventLoop) {
  std::vector<int> seen;
  const EndSignals end_signals([&seen](int signal) { seen.push_back(signal); });
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ASSERT_EQ(::raise(signal), 0);
  ASSERT_TRUE(DialogTest::WaitUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
}

}  // namespace
}  // namespace client_test
