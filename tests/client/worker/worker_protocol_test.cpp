// Workers and the dialog: a worker's post is handled on the dialog's thread and the
// worker goes on only when the handler is done, whatever the request.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <string>
#include <vector>

#include "vexakey/worker/request_dispatch.h"
#include "vexakey/worker/worker_protocol.h"

namespace {

using namespace vexakey;

// A dialog that records what it was asked to do.
class FakeDialog final : public QObject, public vexakey::worker::WorkerRequestHandler {
 public:
  // Filled on the dialog's thread and read by the worker's bodies with no lock. That holds only
  // because a waiting post returns after its handler has finished writing.
  std::vector<std::string> log;
  // Atomic because the worker's thread sets it while the dialog's thread polls it.
  std::atomic<bool> worker_done{false};
  bool worker_done_during_box = false;

  // Takes the dialog's own message events and leaves others, such as timers, to QObject. Requests
  // go through HandleWorkerRequest; other messages are only logged.
  bool event(QEvent* e) override {
    if (e->type() != vexakey::worker::DialogMessageEvent::EventType()) return QObject::event(e);
    auto* message = static_cast<vexakey::worker::DialogMessageEvent*>(e);
    if (message->message() == worker::WM_WORKER_REQUEST) {
      worker::HandleWorkerRequest(*this, message->wParam(), message->lParam());
    } else {
      // Logged before the release below, so a worker that goes on finds this entry already there.
      log.push_back("message " + std::to_string(message->message()) + " " + std::to_string(message->wParam()));
      // These two bypass HandleWorkerRequest, so the dialog has to release the worker itself;
      // without it a waiting post of WM_VPN_RESULT would hold the worker. A message posted without
      // waiting has nobody to release.
      if (message->message() == worker::WM_VPN_RESULT || message->message() == worker::WM_TOKEN_CHALLENGE)
        worker::ReleaseWaitingWorker();
    }
    return true;
  }

  void EnableButtons(std::intptr_t g) override { Note("enable", g); }
  void DisableButtons(std::intptr_t g) override { Note("disable", g); }
  void AddDetailLine(std::intptr_t c) override { Note("detail " + worker::g_szDetailText.Get(), c); }
  void AddProgressLine(std::intptr_t c) override { Note("progress " + worker::g_szProgressText.Get(), c); }
  void ShowMessageBox() override {
    // A modal box keeps dispatching posted events; the worker stays blocked until it closes.
    QEventLoop box;
    // Closes the box after 50 ms, as no user is there to do it.
    QTimer::singleShot(50, &box, &QEventLoop::quit);
    box.exec();
    // Sampled before this handler returns: true here would mean the worker ran on while the box
    // was open.
    worker_done_during_box = worker_done.load();
    log.push_back("box " + worker::g_szMsgBoxText.Get());
  }
  void Repaint() override { log.push_back("repaint"); }
  void SetCaptions(std::intptr_t w) override { Note("captions", w); }
  void SetTrayState(std::intptr_t o) override { Note("tray", o); }
  void EraseKey() override { log.push_back("erase"); }
  void StartEcho() override { log.push_back("echo"); }
  void StopTimers() override { log.push_back("stop"); }
  void SetCloseRunValue(std::intptr_t w) override { Note("close run value", w); }
  void ReadFields(std::intptr_t w) override { Note("read fields", w); }
  void ProvisionPage(std::intptr_t s) override { Note("provision", s); }

 private:
  void Note(const std::string& what, std::intptr_t value) { log.push_back(what + " " + std::to_string(value)); }
};

// Runs the worker body on its own thread and the dialog's event loop until it ends.
void RunWorker(FakeDialog& dialog, std::function<void()> body) {
  dialog.worker_done = false;
  worker::StartWorker(&dialog, [&dialog, body = std::move(body)] {
    body();
    // Set last, so the polling loop ends only after the whole body has run.
    dialog.worker_done = true;
  });
  QEventLoop loop;
  QTimer poll;
  // The loop has to keep running on this thread, since it delivers the worker's posts; a plain
  // join here would leave a waiting worker stuck.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (dialog.worker_done) loop.quit();
  });
  poll.start(1);
  // Gives up after five seconds, so a worker that is never released fails the assertion below
  // instead of hanging the run.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(dialog.worker_done);
}

TEST(WorkerProtocol, RequestsRunOnTheDialogAndReleaseTheWorker) {
  FakeDialog dialog;
  std::vector<std::string> seen_by_worker;
  RunWorker(dialog, [&] {
    worker::g_szProgressText.Set("Connecting to router");
    worker::PostToDialog(worker::REQ_PROGRESS_LINE, 0);
    seen_by_worker.push_back(std::to_string(dialog.log.size()));
    worker::g_szDetailText.Set("Local IP 10.0.0.2");
    PostToDialog(worker::REQ_DETAIL_LINE, 2);
    worker::PostToDialog(99, 1);  // not a request: nothing happens, the worker still goes on
    PostToDialog(worker::REQ_SET_CAPTIONS, 5);
    PostToDialog(worker::REQ_DISABLE_BUTTONS, 1);
    PostToDialog(worker::WM_VPN_RESULT, 1);
    // Five entries by now: progress, detail, captions, disable and the VPN result; code 99 added
    // none.
    seen_by_worker.push_back(std::to_string(dialog.log.size()));
  });
  // The last entry has the form of the dialog's other branch: 32979 is the number of
  // WM_VPN_RESULT, and 1 its first parameter.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"progress Connecting to router 0", "detail Local IP 10.0.0.2 2",
                                                  "captions 5", "disable 1", "message 32979 1"}));
  // Each post returned only after its handler: the worker saw the log grow in step.
  EXPECT_EQ(seen_by_worker, (std::vector<std::string>{"1", "5"}));
  EXPECT_FALSE(worker::g_bPostPending.load());
}

TEST(WorkerProtocol, MessageBoxKeepsTheWorkerWaitingUntilClosed) {
  FakeDialog dialog;
  RunWorker(dialog, [] {
    worker::g_szMsgBoxText.Set("Fail to connect.");
    worker::PostToDialog(worker::REQ_MESSAGE_BOX, 0);
  });
  // The box stays open for 50 ms, ample time for a worker that did not wait to finish and set the
  // flag.
  EXPECT_FALSE(dialog.worker_done_during_box);
  EXPECT_EQ(dialog.log, std::vector<std::string>{"box Fail to connect."});
}

TEST(WorkerProtocol, DirectPostsDoNotWait) {
  FakeDialog dialog;
  RunWorker(dialog, [] {
    EXPECT_TRUE(worker::PostWithoutWaiting(worker::WM_MENU_REFRESH, 0, 0));
    // Checked on the worker's thread right after the post: a direct post leaves no pending mark
    // behind.
    EXPECT_FALSE(worker::g_bPostPending.load());
  });
  // The worker may end before its message is delivered, as it did not wait for it; this hands over
  // what is still queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.log, std::vector<std::string>{"message " + std::to_string(worker::WM_MENU_REFRESH) + " 0"});
}

TEST(WorkerProtocol, EveryCodeReachesItsAction) {
  FakeDialog dialog;
  worker::g_szDetailText.Set("d");
  worker::g_szProgressText.Set("p");
  for (int code = 1; code <= 14; ++code) {
    // The box would run its own event loop and has its own test, which leaves 13 of the 14 codes.
    if (code == worker::REQ_MESSAGE_BOX) continue;
    worker::HandleWorkerRequest(dialog, code, 2);
  }
  // The order ties each code to its action. The parameter 2 shows up only in actions that take
  // one; repaint, erase, echo and stop drop it.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"enable 2", "disable 2", "detail d 2", "progress p 2", "repaint",
                                                  "captions 2", "tray 2", "erase", "echo", "stop",
                                                  "close run value 2", "read fields 2", "provision 2"}));
}

TEST(SharedText, LongerTextsAreCutToTheBuffer) {
  // Eight places hold seven characters and the terminator, so "0123456789" becomes "0123456". The
  // shorter text set next must leave no tail of the first.
  vexakey::state::SharedText<8> text;
  text.Set("0123456789");
  EXPECT_EQ(text.Get(), "0123456");
  text.Set("ab");
  EXPECT_EQ(text.Get(), "ab");
}

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before the tests run their event loops and timers.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
