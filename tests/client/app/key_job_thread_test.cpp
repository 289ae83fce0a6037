// A key job runs on a worker thread while the dialog's thread handles events; the end of
// the client (which ends every event loop) may come while the job still runs. In a program
// of its own: an ended application stays ended for every later event loop of the process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>

#include <string>
#include <string_view>
#include <vector>

#include "key_job_thread.h"

namespace {

// The window's side: records what the job asked, on the dialog's thread; ExitClient ends
// the application as the client's does.
class RecordingWindow final : public vexakey::key::KeyJobWindow {
 public:
  void ShowKeyMessage(std::string_view text) override { messages.emplace_back(text); }
  void EnableActionButtons(bool) override {}
  void ExitClient() override { QCoreApplication::exit(0); }

  std::vector<std::string> messages;
};

TEST(KeyJobThreadTest, AnEndOfTheClientDuringTheJobWaitsForTheJobAndItsCallsToTheWindow) {
  QObject dialog;
  RecordingWindow window;
  const vexakey::app::FeatureResult result =
      vexakey::app::RunOffDialogThread(&dialog, window, [](vexakey::key::KeyJobWindow& job) {
        job.ExitClient();
        job.ShowKeyMessage("after the end was asked for");
        return vexakey::app::FeatureResult::kRefused;
      });
  EXPECT_EQ(result, vexakey::app::FeatureResult::kRefused);
  EXPECT_EQ(window.messages, std::vector<std::string>{"after the end was asked for"});
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
