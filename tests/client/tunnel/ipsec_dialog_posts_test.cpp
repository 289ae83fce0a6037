// The dialog's side of the policy's requests: posted by a worker, done at once on the
// dialog's thread, and the end of a call releasing a waiting worker only off that thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <string>
#include <thread>
#include <vector>

#include "vexakey/tunnel/ipsec_dialog_posts.h"
#include "vexakey/worker/request_dispatch.h"
#include "vexakey/worker/worker_protocol.h"

namespace {

using namespace vexakey;
using namespace vexakey::tunnel;

// A dialog that handles worker requests and notes the two the policy makes.
class FakeDialog final : public QObject, public vexakey::worker::WorkerRequestHandler {
 public:
  std::vector<std::string> log;

  bool event(QEvent* e) override {
    if (e->type() != vexakey::worker::DialogMessageEvent::EventType()) return QObject::event(e);
    const auto* message = static_cast<vexakey::worker::DialogMessageEvent*>(e);
    if (message->message() == worker::WM_WORKER_REQUEST)
      worker::HandleWorkerRequest(*this, message->wParam(), message->lParam());
    return true;
  }

  void StopTimers() override { log.push_back("stop timers"); }
  void SetCloseRunValue(std::intptr_t which) override { log.push_back("close run value " + std::to_string(which)); }
  void EnableButtons(std::intptr_t) override {}
  void DisableButtons(std::intptr_t) override {}
  void AddDetailLine(std::intptr_t) override {}
  void AddProgressLine(std::intptr_t) override {}
  void ShowMessageBox() override {}
  void Repaint() override {}
  void SetCaptions(std::intptr_t) override {}
  void SetTrayState(std::intptr_t) override {}
  void EraseKey() override {}
  void StartEcho() override {}
  void ReadFields(std::intptr_t) override {}
  void ProvisionPage(std::intptr_t) override {}
};

class IpsecDialogPostsTest : public ::testing::Test {
 protected:
  IpsecDialogPostsTest() { worker::g_hDialogWnd = &dialog_; }
  ~IpsecDialogPostsTest() override {
    QCoreApplication::removePostedEvents(&dialog_);
    worker::g_hDialogWnd = nullptr;
    worker::g_bPostPending = false;
  }
  FakeDialog dialog_;
};

TEST_F(IpsecDialogPostsTest, AWorkersRequestsReachTheDialogInOrder) {
  std::thread([] {
    PostedIpsecRequests requests;
    requests.CloseRunValue(2);
    requests.StopTimers();
  }).join();
  EXPECT_TRUE(dialog_.log.empty());  // posted, not done on the worker
  QCoreApplication::sendPostedEvents(&dialog_);
  EXPECT_EQ(dialog_.log, (std::vector<std::string>{"close run value 2", "stop timers"}));
}

TEST_F(IpsecDialogPostsTest, TheEndOfAWorkersCallReleasesAWaitingWorker) {
  worker::g_bPostPending = true;
  std::thread([] { PostedIpsecRequests().EndOfCall(); }).join();
  EXPECT_FALSE(worker::g_bPostPending);
}

TEST_F(IpsecDialogPostsTest, TheEndOfACallOnTheDialogsThreadLeavesTheFlagToTheHandler) {
  worker::g_bPostPending = true;
  PostedIpsecRequests().EndOfCall();
  EXPECT_TRUE(worker::g_bPostPending);
  DialogThreadIpsecRequests(dialog_).EndOfCall();
  EXPECT_TRUE(worker::g_bPostPending);
}

TEST_F(IpsecDialogPostsTest, OnTheDialogsThreadTheRequestsAreDoneAtOnce) {
  DialogThreadIpsecRequests requests(dialog_);
  requests.CloseRunValue(2);
  requests.StopTimers();
  EXPECT_EQ(dialog_.log, (std::vector<std::string>{"close run value 2", "stop timers"}));
  QCoreApplication::sendPostedEvents(&dialog_);
  EXPECT_EQ(dialog_.log.size(), 2u);  // and nothing was posted besides
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
