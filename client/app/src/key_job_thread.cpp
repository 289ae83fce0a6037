#include "key_job_thread.h"

#include <QEventLoop>
#include <QMetaObject>

#include <string>

#include "worker_protocol.h"

namespace client {
namespace {

// The job's view of the window: every call runs on the dialog's thread.
class HandedOverWindow final : public vexakey::KeyJobWindow {
 public:
  HandedOverWindow(QObject* dialog, vexakey::KeyJobWindow& window) : dialog_(dialog), window_(window) {}

  void ShowKeyMessage(std::string_view text) override {
    const std::string copy(text);
    OnDialogThread([&] { window_.ShowKeyMessage(copy); });
  }
  void EnableActionButtons(bool enabled) override {
    OnDialogThread([&] { window_.EnableActionButtons(enabled); });
  }
  void ExitClient() override {
    OnDialogThread([&] { window_.ExitClient(); });
  }

 private:
  void OnDialogThread(const std::function<void()>& call) {
    QMetaObject::invokeMethod(dialog_, call, Qt::BlockingQueuedConnection);
  }

  QObject* dialog_;
  vexakey::KeyJobWindow& window_;
};

}  // namespace

FeatureResult RunOffDialogThread(QObject* dialog, vexakey::KeyJobWindow& window, const KeyJob& job) {
  HandedOverWindow handed_over(dialog, window);
  QEventLoop until_done;
  FeatureResult result = FeatureResult::kFailure;
  // The worker touches nothing of this frame after it has asked the loop to end.
  vexakey::StartWorker(dialog, [&] {
    result = job(handed_over);
    QMetaObject::invokeMethod(&until_done, [&until_done] { until_done.quit(); }, Qt::QueuedConnection);
  });
  until_done.exec();
  return result;
}

}  // namespace client
