#include "key_job_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <condition_variable>
#include <mutex>
#include <string>

#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

// The job's view of the window: every call runs on the dialog's thread while the job
// waits. The wait is the job's own (not a blocking queued call), so that what the two
// threads share is ordered by locks of this program.
class HandedOverWindow final : public key::KeyJobWindow {
 public:
  HandedOverWindow(QObject* dialog, key::KeyJobWindow& window) : dialog_(dialog), window_(window) {}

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
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    QMetaObject::invokeMethod(
        dialog_,
        [&] {
          call();
          // Told under the lock: this frame stays until the dialog's thread lets go of it.
          std::lock_guard lock(mutex);
          done = true;
          done_signal.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    done_signal.wait(lock, [&] { return done; });
  }

  QObject* dialog_;
  key::KeyJobWindow& window_;
};

}  // namespace

FeatureResult RunOffDialogThread(QObject* dialog, key::KeyJobWindow& window, const KeyJob& job) {
  HandedOverWindow handed_over(dialog, window);
  QEventLoop until_done;
  std::mutex mutex;
  FeatureResult result = FeatureResult::kFailure;
  bool finished = false;
  const auto job_finished = [&] {
    std::lock_guard lock(mutex);
    return finished;
  };
  worker::StartWorker(dialog, [&] {
    const FeatureResult outcome = job(handed_over);
    // The worker touches nothing of this frame once it has let go of the lock.
    std::lock_guard lock(mutex);
    result = outcome;
    finished = true;
    QMetaObject::invokeMethod(&until_done, [&until_done] { until_done.quit(); }, Qt::QueuedConnection);
  });
  // Keys and clicks wait until the job is over, as they did when it ran on this thread: a user
  // who types the PIN, Enter and Enter again connects, the second Enter reaching the page the
  // login leads to rather than a button held for the job.
  until_done.exec(QEventLoop::ExcludeUserInputEvents);
  // An end of the client meanwhile (a signal, or the job's own ExitClient) ends every event
  // loop, this one too, while the job still runs on this frame: its calls to the window are
  // handled until it is over, and the end follows.
  while (!job_finished()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  }
  std::lock_guard lock(mutex);
  return result;
}

}  // namespace vexakey::app