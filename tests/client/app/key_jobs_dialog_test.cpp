// The dialog with the real key jobs on a key made with vexatoken: the login failure rule
// (only refused PINs count, the last try is warned of, pcscd missing counts nothing),
// the PIN change page, the erase button, the worker's erase and challenge requests, and
// no PIN in any log, trace or message.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "dialog_fixture.h"
#include "no_pcscd.h"
#include "trace_file.h"
#include "vectors.h"
#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/fake_adapter_table.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/worker/worker_protocol.h"
#include "UTAPI.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;

constexpr const char* kUserPin = "739164";
constexpr int kUserPinKey = 0xF2;
constexpr const char* kNoKeyInReader = "讀卡機中沒有USB Key。\n請插入USB Key後再試一次。";
constexpr const char* kLastTryWarning = "若再輸入一次錯誤的密碼，將刪除USB Key資料以及回復原出廠預設值。";

class KeyJobsDialogTest : public DialogTest {
 protected:
  KeyJobsDialogTest() {
    features.key_jobs = &key_jobs;
    features.host_network = &host_network;
    vexakey::key::LoadDefaultPin();  // provisioning runs before the dialog's start-up
    // An unplugged adapter first, as many PCs list one, then the connected one.
    adapters.SetAdapters(std::vector<vexakey::platform::AdapterEntry>{
        {"eth0", {0x00, 0x0c, 0x29, 0x1a, 0x2b, 0x3c}, "0.0.0.0", ""},
        {"wlan0", {0x02, 0xfc, 0x00, 0x00, 0xab, 0x01}, "192.168.1.7", "192.168.1.1"}});
  }

  // A key in slot 0 provisioned with kUserPin as its user PIN and a profile.
  void InsertProvisionedKey(const std::string& access_code = "access-code-0001") {
    tokens.CreateFactoryFresh("key");
    tokens.Insert("key", 0);
    SetReader(tokens.ReaderName(0));
    vexakey::key::g_AccountProfile = {};
    vexakey::key::g_AccountProfile.user_name = "u";
    vexakey::key::g_AccountProfile.version = "2";
    vexakey::key::g_RememberedUserPin.Set(kUserPin);
    vexakey::key::g_AccessCode.Set(access_code);
    ASSERT_EQ(vexakey::key::WriteKeyProfile(), 1);
    vexakey::key::g_RememberedUserPin.Wipe();
  }

  bool KeyIsErased() const {
    UT_HANDLE h{};
    if (UT_ConnectDev(tokens.ReaderName(0).c_str(), &h) != UT_OK) return false;
    UT_BeginTransaction(h);
    const bool blank = UT_OpenFile(h, vexakey::key::kProfileFileId) != UT_OK && UT_VerifyUserPIN(h, "5937") == UT_OK;
    UT_EndTransaction(h);
    UT_DisconnectDev(h);
    return blank;
  }

  // The profile file is still on the key in slot 0, and the user PIN opens it.
  bool KeyKeepsItsProfile() const {
    UT_HANDLE h{};
    if (UT_ConnectDev(tokens.ReaderName(0).c_str(), &h) != UT_OK) return false;
    UT_BeginTransaction(h);
    const bool kept = UT_OpenFile(h, vexakey::key::kProfileFileId) == UT_OK && UT_VerifyUserPIN(h, kUserPin) == UT_OK;
    UT_EndTransaction(h);
    UT_DisconnectDev(h);
    return kept;
  }

  void Login(const std::string& pin) {
    Type(1007, pin);
    Click(1025);
  }

  vexakey::platform::FakeAdapterTable adapters;
  ClientKeyJobs key_jobs;
  ClientHostNetwork host_network{&adapters};
};

TEST_F(KeyJobsDialogTest, LoginsThatCheckNoPinNeverEraseTheKey) {
  InsertProvisionedKey();
  const int tries = tokens.PinRetryAttribute("key", kUserPinKey);
  Start();
  for (int i = 0; i < 3; ++i) Login("");  // empty PIN
  ASSERT_NE(features.tray_host, nullptr);
  features.tray_host->RunMenuCommand(32790);  // "Connect" from the tray, the PIN field still empty
  tokens.Remove(0);
  dialog->RefreshReaders();
  for (int i = 0; i < 3; ++i) Login(kUserPin);  // no key
  std::vector<std::string> expected(4, "請輸入密碼");
  expected.insert(expected.end(), 3, kNoKeyInReader);
  EXPECT_EQ(boxes.texts, expected);
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 0);
  EXPECT_EQ(process_ends, 0);
  EXPECT_FALSE(features.Called("EraseKeyToFactory"));
  tokens.Insert("key", 0);
  EXPECT_EQ(tokens.PinRetryAttribute("key", kUserPinKey), tries);
  EXPECT_TRUE(KeyKeepsItsProfile());
}

TEST_F(KeyJobsDialogTest, RefusedPinsWarnBeforeTheLastAndTheThirdErasesTheKey) {
  InsertProvisionedKey();
  Start();
  Login("000000");
  Login("");  // proves nothing: neither counts nor warns
  Login("111111");
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 2);
  EXPECT_EQ(process_ends, 0);
  EXPECT_TRUE(KeyKeepsItsProfile());
  Login("222222");
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"密碼不正確", "請輸入密碼", std::string("密碼不正確\n") + kLastTryWarning,
                                                   "密碼不正確"}));
  EXPECT_EQ(process_ends, 1);
  EXPECT_TRUE(KeyIsErased());
}

// Declared after the simulated readers of DialogTest: the transport is pcscd's, and
// pcscd is not running.
class NoSmartCardServiceDialogTest : public KeyJobsDialogTest {
 protected:
  test_support::NoPcscd no_pcscd;
};

TEST_F(NoSmartCardServiceDialogTest, EveryLoginSaysHowToStartTheServiceAndNoneCounts) {
  Start();
  for (int i = 0; i < 3; ++i) Login("");
  for (int i = 0; i < 3; ++i) Login(kUserPin);
  ASSERT_EQ(boxes.texts.size(), 7u);
  EXPECT_EQ(boxes.texts[0], "pcscd沒有執行：VexaKey需要此智慧卡服務才能存取USB Key。\n"
                            "請以\"sudo systemctl start pcscd\"啟動後，再重新開啟VexaKey。");
  const std::vector<std::string> logins(boxes.texts.begin() + 1, boxes.texts.end());
  EXPECT_EQ(logins, std::vector<std::string>(6, "pcscd沒有執行：VexaKey需要此智慧卡服務才能存取USB Key。\n"
                                                "請以\"sudo systemctl start pcscd\"啟動後再試一次。"));
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 0);
  EXPECT_EQ(process_ends, 0);
  EXPECT_FALSE(features.Called("EraseKeyToFactory"));
}

TEST_F(KeyJobsDialogTest, NetworkCheckComesFirstAndAFailedOneCountsNoLogin) {
  InsertProvisionedKey();
  Start();
  adapters.SetAdapters(std::vector<vexakey::platform::AdapterEntry>{});
  Login("000000");
  adapters.SetAdapters(
      std::vector<vexakey::platform::AdapterEntry>{{"eth0", {0x00, 0x0c, 0x29, 0x1a, 0x2b, 0x3c}, "0.0.0.0", ""}});
  Login("000000");
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"沒有偵測到可用的網卡", "網卡沒有連線"}));
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 0);
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);

  adapters.SetAdapters(
      std::vector<vexakey::platform::AdapterEntry>{{"eth0", {0x00, 0x0c, 0x29, 0x1a, 0x2b, 0x3c}, "10.0.0.5", ""}});
  Login(kUserPin);
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION);
}

TEST_F(KeyJobsDialogTest, SuccessfulLoginResetsTheCountAndLeavesNoPinBehind) {
  test_support::TraceFile trace;
  InsertProvisionedKey();
  Start();
  Login("000000");
  Login("000000");
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 2);
  Login(kUserPin);
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 0);
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION);
  EXPECT_EQ(Text(1007), "");
  EXPECT_EQ(process_ends, 0);

  // Neither the trace, nor any file the client wrote, nor any message holds the PIN.
  const std::string pin_hex = "373339313634";  // its characters as the bytes a trace shows
  EXPECT_EQ(trace.Text().find(kUserPin), std::string::npos);
  std::string compact = trace.Text();
  std::erase(compact, ' ');
  EXPECT_EQ(compact.find(pin_hex), std::string::npos);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base_dir.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(kUserPin), std::string::npos) << entry.path();
  }
  for (const std::string& text : boxes.texts) EXPECT_EQ(text.find(kUserPin), std::string::npos) << text;
  EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get().find(kUserPin), std::string::npos);
}

// Another program keeps the key in a transaction (an flock on its lock file, which the
// simulation's transactions take): the login waits up to the transaction time-out on a
// thread of its own, and meanwhile the window's own timers run, its buttons held; the
// busy key counts as no PIN refusal, and once it is free the same PIN logs in.
TEST_F(KeyJobsDialogTest, TheWindowStaysResponsiveWhileTheLoginWaitsForAKeyAnotherProgramHolds) {
  InsertProvisionedKey();
  const test_support::ScopedEnv limit("VEXAKEY_TRANSACTION_TIMEOUT_MS", "1000");
  Start();
  const std::string lock_file = tokens.ImagePath("key").string() + ".txn";
  const int other_program = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(other_program, LOCK_EX), 0);

  int ticks = 0;
  bool buttons_held = true;
  QTimer window_timer;  // on the dialog's thread, as the echo and the tray are
  QObject::connect(&window_timer, &QTimer::timeout, [&] {
    ++ticks;
    buttons_held = buttons_held && !Enabled(1025) && !Enabled(1026);
  });
  window_timer.start(20);
  Login(kUserPin);
  window_timer.stop();
  ::close(other_program);

  EXPECT_GT(ticks, 0) << "the window's thread ran nothing while the login waited";
  EXPECT_TRUE(buttons_held);
  EXPECT_TRUE(Enabled(1025));
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  EXPECT_EQ(vexakey::key::g_nLoginFailures, 0);
  EXPECT_EQ(boxes.texts.size(), 1u) << "the busy key is told once";
  Login(kUserPin);
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION);
}

TEST_F(KeyJobsDialogTest, ChangePageChangesThePinAndKeepsItsButtons) {
  InsertProvisionedKey();
  Start();
  Click(1036);
  ASSERT_EQ(g_nPage, texts::PAGE_CHANGE_PIN);
  Type(1028, kUserPin);
  Type(1031, "112233");
  Type(1032, "112233");
  Click(1025);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"變更密碼成功"});
  EXPECT_TRUE(Enabled(1025));
  EXPECT_TRUE(Enabled(1026));
  EXPECT_EQ(g_nPage, texts::PAGE_CHANGE_PIN);
  Click(1026);
  Login("112233");
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION);
}

// With no answer queued the question counts as answered No. Questions are recorded in `texts` too,
// so two clicks and one outcome make three entries.
TEST_F(KeyJobsDialogTest, EraseButtonAsksFirstAndTellsTheOutcome) {
  InsertProvisionedKey();
  Start(kAdminEdition);
  Click(1059);  // answered No
  EXPECT_EQ(boxes.questions.size(), 1u);
  EXPECT_FALSE(KeyIsErased());
  boxes.answers.push_back(true);
  Click(1059);
  EXPECT_TRUE(KeyIsErased());
  const std::string question = "您確認需要刪除USB Key資料以及立即回復原出廠預設值?";
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{question, question, "刪除Key資料以及回復原出廠預設值成功"}));
  for (const int id : {1025, 1026, 1059, 1036}) EXPECT_TRUE(Enabled(id)) << id;
}

// The administrator edition tries to take over a key whose officer PIN is not the
// default one by resetting it; the erase itself needs the officer PIN, so such a key is
// refused and keeps its data.
class AdministratorKeyJobsTest : public KeyJobsDialogTest {
 protected:
  // The base constructor has already entered its own key jobs; this replaces them before Start
  // reads the parts.
  AdministratorKeyJobsTest() { features.key_jobs = &admin_jobs; }

  // Erases and formats a fresh token with an officer PIN and a user PIN of its own, so it looks
  // like a key set up elsewhere.
  void InsertKeyOfAnotherInstallation() {
    tokens.CreateFactoryFresh("key");
    tokens.Insert("key", 0);
    UT_HANDLE h{};
    ASSERT_EQ(UT_ConnectDev(tokens.ReaderName(0).c_str(), &h), UT_OK);
    UT_BeginTransaction(h);
    ASSERT_EQ(UT_Erase(h, "5937"), UT_OK);
    ASSERT_EQ(UT_Format(h, "Other", "864213", "135790", 15, 15), UT_OK);
    UT_EndTransaction(h);
    UT_DisconnectDev(h);
  }

  ClientKeyJobs admin_jobs{true};
};

TEST_F(AdministratorKeyJobsTest, AKeyOfAnotherInstallationIsRefusedAndKeepsItsData) {
  InsertKeyOfAnotherInstallation();
  Start(kAdminEdition);
  Login("135790");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"尋找USB Key失敗"});
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  UT_HANDLE h{};
  ASSERT_EQ(UT_ConnectDev(tokens.ReaderName(0).c_str(), &h), UT_OK);
  UT_BeginTransaction(h);
  EXPECT_EQ(UT_VerifyOfficerPIN(h, "864213"), UT_OK);
  EXPECT_EQ(UT_VerifyUserPIN(h, "135790"), UT_OK);
  UT_EndTransaction(h);
  UT_DisconnectDev(h);
}

TEST_F(AdministratorKeyJobsTest, ThirdWrongOldPinEndsWithoutErasing) {
  InsertProvisionedKey();
  Start(kAdminEdition);
  Click(1036);
  ASSERT_EQ(g_nPage, texts::PAGE_CHANGE_PIN);
  for (int i = 0; i < 3; ++i) {
    Type(1028, "000000");
    Type(1031, "111111");
    Type(1032, "111111");
    Click(1025);
  }
  EXPECT_EQ(process_ends, 1);
  EXPECT_FALSE(KeyIsErased());
}

// A worker's request, served by the dialog until the worker is released.
bool PostFromWorker(DialogTest& test, int what) {
  auto worker = std::async(std::launch::async, [&test, what] {
    vexakey::worker::g_hDialogWnd.store(test.dialog.get());
    return vexakey::worker::PostToDialog(what, 0);
  });
  const bool released = DialogTest::WaitUntil(
      [&] { return worker.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 10000);
  if (!released) vexakey::worker::ReleaseWaitingWorker();
  return released && worker.get();
}

TEST_F(KeyJobsDialogTest, WorkerRequestsAnswerTheChallengeAndEraseTheKey) {
  const auto vectors = test_support::LoadDesVectors();
  const auto des = std::find_if(vectors.begin(), vectors.end(), [](const auto& v) { return v.key_text.size() == 16; });
  ASSERT_NE(des, vectors.end());
  InsertProvisionedKey(des->key_text);
  Start();
  vexakey::key::g_szChallenge = des->challenge_text;
  vexakey::key::g_szResponse.clear();
  ASSERT_TRUE(PostFromWorker(*this, vexakey::worker::WM_TOKEN_CHALLENGE));
  EXPECT_EQ(vexakey::key::g_szResponse, des->answer_hex);

  vexakey::key::g_nKeyErased = 0;
  ASSERT_TRUE(PostFromWorker(*this, vexakey::worker::REQ_ERASE_KEY));
  EXPECT_EQ(vexakey::key::g_nKeyErased, 1);
  EXPECT_TRUE(KeyIsErased());
}

}  // namespace
}  // namespace client_test
