// The dialog through a pcscd of the test's own: a USB key (a reader of its own) plugged in
// after the start, then its reader vanishing on the connection page. pcscd started with
// and without vpcd's readers plays the reader coming and going. Skipped, with the reason,
// where pcscd or vpcd is missing.
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

#include "dialog_fixture.h"
#include "pcscd_fixture.h"
#include "setup_skip.h"
#include "token_holder.h"
#include "vexakey/app/features/key_job_features.h"
#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/tokensim/image_file.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;
using test_support::PcscdWithVirtualReaders;

class PcscReadersDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    if (!pcscd.skip_reason().empty()) return test_support::SkipForMissingSetup(pcscd.skip_reason());
  }
  ~PcscReadersDialogTest() override { dialog.reset(); }  // before pcscd goes

  PcscdWithVirtualReaders pcscd;  // after the fixture's simulated readers: pcscd's are used
};

TEST_F(PcscReadersDialogTest, AKeyPluggedInAfterTheStartIsUsedAndItsReaderVanishingEndsTheConnection) {
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  pcscd.Insert(pcscd.FactoryFresh("key", 2, "5152535455565758"), 0);  // a blank chip is no key
  pcscd.RestartWithoutReaders();  // the key is not plugged in yet
  Start();
  ASSERT_FALSE(dialog->StartupStopped());
  EXPECT_EQ(Text(1036), "VexaSoftKey");
  EXPECT_EQ(g_szReader, "");

  pcscd.Restart();  // plugged in: its reader appears, with the key in it
  ASSERT_TRUE(WaitUntil([&] { return g_szReader == reader; }, 10000)) << pcscd.Log();
  EXPECT_EQ(Text(1029), reader);
  EXPECT_TRUE(Enabled(1007));
  Click(1025);
  ASSERT_EQ(g_nPage, texts::PAGE_CONNECTION);

  pcscd.RestartWithoutReaders();  // pulled out: the reader vanishes with the key
  ASSERT_TRUE(WaitUntil([&] { return process_ends > 0; }, 10000));
  EXPECT_EQ(g_szReader, "");
  EXPECT_TRUE(features.Called("ApplyIpsecPolicy 2"));
}

// Another PC/SC program keeps the key in a transaction: the login's connect gives up at
// the transaction time-out on the key job's thread, while the window's own timer runs.
TEST_F(PcscReadersDialogTest, TheWindowStaysResponsiveWhileTheLoginWaitsForAKeyAnotherProgramHolds) {
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  pcscd.Insert(pcscd.FactoryFresh("key", 2, "5152535455565758"), 0);
  const test_support::ScopedEnv limit("VEXAKEY_TRANSACTION_TIMEOUT_MS", "500");
  ClientKeyJobs key_jobs;
  features.key_jobs = &key_jobs;
  vexakey::key::LoadDefaultPin();
  Start();
  ASSERT_EQ(g_szReader, reader);
  transport_test::TokenHolder holder(reader);
  ASSERT_EQ(holder.ReadLine(std::chrono::seconds(5)), "held");

  int ticks = 0;
  QTimer window_timer;
  QObject::connect(&window_timer, &QTimer::timeout, [&] { ++ticks; });
  window_timer.start(20);
  Type(1007, "5937");
  // A login that waited without a limit would wait for the holder for ever: let it go then.
  std::promise<void> clicked;
  std::thread watchdog([&holder, done = clicked.get_future()] {
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) holder.Release();
  });
  Click(1025);
  clicked.set_value();
  watchdog.join();
  window_timer.stop();
  holder.Release();
  EXPECT_GT(ticks, 0) << "the window's thread ran nothing while the login waited";
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 0);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"尋找USB Key失敗"});  // "Fail to find USB key"
}

}  // namespace
}  // namespace client_test
