// Private messages from a worker thread, through the dialog's request table.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>

#include <chrono>
#include <future>
#include <thread>

#include "dialog_fixture.h"
#include "tray/tray_model.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/worker/worker_protocol.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;
using namespace vexakey;

class WorkerMessageTest : public DialogTest {
 protected:
  // Posts from a worker thread and serves the dialog until the worker is released.
  // False when the worker was still waiting after the time limit.
  bool PostFromWorker(int what, std::intptr_t value) {
    auto worker = std::async(std::launch::async, [this, what, value] {
      worker::g_hDialogWnd.store(dialog.get());
      return worker::PostToDialog(what, value);
    });
    const bool released = WaitUntil(
        [&] { return worker.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 5000);
    if (!released) worker::ReleaseWaitingWorker();  // let the thread end before the test does
    return released && worker.get();
  }
};

TEST_F(WorkerMessageTest, RequestTable) {
  struct Case {
    const char* name;
    int what;
    std::intptr_t value;
    std::function<bool(WorkerMessageTest&)> check;
  };
  const Case cases[] = {
      // A connect's first step on the connection page: the action button stays, to cancel it.
      {"DisableButtonsAsAConnectStarts", worker::REQ_DISABLE_BUTTONS, 0,
       [](WorkerMessageTest& t) { return t.Enabled(1025) && t.Text(1025) == "取消" && !t.Enabled(1026); }},
      {"DisableButtonsWithRouterFields", worker::REQ_DISABLE_BUTTONS, 1,
       [](WorkerMessageTest& t) { return !t.Enabled(1025) && !t.Enabled(1026) && !t.Enabled(1010); }},
      {"EnableButtons", worker::REQ_ENABLE_BUTTONS, 0,
       [](WorkerMessageTest& t) { return t.Enabled(1025) && t.Enabled(1026) && !t.Enabled(1010); }},
      {"EnableRouterFields", worker::REQ_ENABLE_BUTTONS, 1, [](WorkerMessageTest& t) { return t.Enabled(1010); }},
      {"Disconnect", worker::REQ_SET_CAPTIONS, 3, [](WorkerMessageTest& t) { return t.Text(1025) == "中斷連線"; }},
      {"OtherCaptionChangesNothing", worker::REQ_SET_CAPTIONS, 5,
       [](WorkerMessageTest& t) { return t.Text(1025) == "中斷連線"; }},
      {"Connect", worker::REQ_SET_CAPTIONS, 4, [](WorkerMessageTest& t) { return t.Text(1025) == "連線"; }},
      {"MessageBox", worker::REQ_MESSAGE_BOX, 0,
       [](WorkerMessageTest& t) { return t.boxes.texts == std::vector<std::string>{"box text"}; }},
      {"ProgressLine", worker::REQ_PROGRESS_LINE, 1,
       [](WorkerMessageTest& t) {
         const auto* list = static_cast<QListWidget*>(t.dialog->Control(1037));
         return list->count() == 2 && list->item(0)->text().endsWith("progress text");
       }},
      {"TrayState", worker::REQ_TRAY_STATE, 3,
       [](WorkerMessageTest& t) { return t.features.Called("UpdateTrayIcon 3"); }},
      {"EraseKey", worker::REQ_ERASE_KEY, 0, [](WorkerMessageTest&) { return key::g_nKeyErased == 1; }},
      {"CloseRunValue", worker::REQ_CLOSE_RUN_VALUE, 1,
       [](WorkerMessageTest& t) {
         return t.RegistryRunValue("VexaKey_Close") == t.dialog->BaseDir() + "\\ipseclose.exe -c";
       }},
      {"CloseRunValueCleared", worker::REQ_CLOSE_RUN_VALUE, 2,
       [](WorkerMessageTest& t) { return t.RegistryRunValue("VexaKey_Close").empty(); }},
      {"UnknownCode", 99, 7, [](WorkerMessageTest& t) { return t.Text(1025) == "連線"; }},
      {"VpnResult", worker::WM_VPN_RESULT, 1, [](WorkerMessageTest& t) { return t.features.Called("OnVpnResult 1"); }},
      {"TokenChallenge", worker::WM_TOKEN_CHALLENGE, 0,
       [](WorkerMessageTest& t) { return t.features.Called("AnswerChallenge"); }},
  };
  tokens.InsertKey("key", 0);
  Start();
  Click(1025);
  ASSERT_EQ(g_nPage, texts::PAGE_CONNECTION);
  worker::g_szMsgBoxText.Set("box text");
  worker::g_szProgressText.Set("progress text");
  for (const Case& c : cases) {
    EXPECT_TRUE(PostFromWorker(c.what, c.value)) << c.name;
    EXPECT_TRUE(c.check(*this)) << c.name;
    EXPECT_FALSE(worker::g_bPostPending.load()) << c.name;
  }
}

// While a connect runs, the action button (or the tray's item for it) reads Cancel and
// cancels it: the connection is asked to stop the connect, the button greys until the
// connect's ending gives the Connect caption back, and the message list stays. Enter does
// not cancel, and a language change keeps the caption a Cancel caption.
TEST_F(WorkerMessageTest, AConnectInProgressIsCancelledByTheActionButtonOrTheTrayItem) {
  tokens.InsertKey("key", 0);
  Start();
  Click(1025);
  ASSERT_EQ(g_nPage, texts::PAGE_CONNECTION);
  ASSERT_NE(features.tray_host, nullptr);
  for (const bool from_tray : {false, true}) {
    SCOPED_TRACE(from_tray ? "tray item" : "action button");
    dialog->OnSelLanguage(2);
    features.calls.clear();
    Click(1025);
    ASSERT_TRUE(features.Called("ConnectWorker"));
    ASSERT_TRUE(PostFromWorker(worker::REQ_DISABLE_BUTTONS, 0));  // the connect's first step
    EXPECT_EQ(Text(1025), "取消");
    EXPECT_TRUE(Enabled(1025));
    EXPECT_FALSE(Enabled(1026));
    const vexakey::app::MenuState menu = features.tray_host->TrayMenuState();
    EXPECT_EQ(menu.action_caption, "取消");
    EXPECT_TRUE(menu.action_enabled);
    dialog->AppendMessage("Start connection and challenge response protocol.", 0);
    const int lines = static_cast<QListWidget*>(dialog->Control(1037))->count();

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &enter);
    EXPECT_FALSE(features.Called("CancelConnect"));
    dialog->OnSelLanguage(0);
    EXPECT_EQ(Text(1025), "Cancel");

    if (from_tray) {
      features.tray_host->RunMenuCommand(32778);  // the item of 1025, English
    } else {
      Click(1025);
    }
    EXPECT_TRUE(features.Called("CancelConnect"));
    EXPECT_FALSE(features.Called("DisconnectWorker"));
    EXPECT_FALSE(Enabled(1025));
    EXPECT_EQ(static_cast<QListWidget*>(dialog->Control(1037))->count(), lines);

    // The connect's ending.
    ASSERT_TRUE(PostFromWorker(worker::REQ_ENABLE_BUTTONS, 0));
    ASSERT_TRUE(PostFromWorker(worker::REQ_SET_CAPTIONS, 4));
    EXPECT_EQ(Text(1025), "Connect");
    EXPECT_TRUE(Enabled(1025));
  }
}

TEST_F(WorkerMessageTest, EchoTimerRunsScaledAndStops) {
  test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.001");  // 60000 ms become 60 ms
  Start();
  ASSERT_TRUE(PostFromWorker(worker::REQ_START_ECHO, 0));
  EXPECT_TRUE(WaitUntil([&] { return features.Called("OnEchoTimer 1222"); }));
  ASSERT_TRUE(PostFromWorker(worker::REQ_STOP_TIMERS, 0));
  features.calls.clear();
  WaitUntil([] { return false; }, 200);
  EXPECT_FALSE(features.Called("OnEchoTimer 1222"));
}

TEST_F(WorkerMessageTest, ExitRequestEndsWithoutAWaitingWorker) {
  Start();
  worker::g_hDialogWnd.store(dialog.get());
  ASSERT_TRUE(worker::PostWithoutWaiting(worker::WM_EXIT_REQUEST, 0, 0));
  EXPECT_TRUE(WaitUntil([&] { return process_ends == 1; }));
}

}  // namespace
}  // namespace client_test
