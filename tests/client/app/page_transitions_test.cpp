// The page transitions of the user edition, driven by control id.
#include <QAbstractButton>
#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialog_controls.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include <ostream>

#include "dialog_fixture.h"
#include "file_facts.h"
#include "vexakey/key/key_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;
namespace startup = vexakey::startup;

// Replays short scripts of clicks, key changes and worker events against the dialog and checks the
// page it ends on. Each table row is a Transition: PageTransitionTest arranges the key and the
// flag, calls Start, then lets Run turn each Step into an action. The DialogTest cases further
// down check what a page number cannot show, such as questions asked, run values, policy calls and
// log text. Answers and feature results have to be set before the click that uses them.
enum class Step {
  kClickAction,       // 1025
  kClickBack,         // 1026
  kClickChange,       // 1036
  kShowDisconnect,    // the connect worker reported success: 1025 reads "Disconnect"
  kAnswerYes,         // the next question is answered Yes
  kRefuseLogins,      // the key refuses every PIN from now on
  kFailLogins,        // every login fails from now on without checking the PIN (no key, empty field)
  kInsertToken,       // a token made and put in slot 0, then RefreshReaders
  kRemoveToken,       // slot 0 emptied, then RefreshReaders
  kExitRequest,       // WM_EXIT_REQUEST from a worker
};

// The two start-up flags are arranged before Start and the steps run in order after it. `page` is
// checked for ended cases too: TokenPulledOnConnectionEnds expects PAGE_CONNECTION with `ended`
// true, so ending leaves the page number as it was.
struct Transition {
  const char* name;
  bool token;            // a token in slot 0 at start-up
  bool soft_key_flag;    // the soft-key flag reads "1" at start-up
  std::vector<Step> steps;
  int page;              // g_nPage afterwards
  bool ended;            // ExitClient ran
};

// Test names show the case's name, not its bytes.
void PrintTo(const Transition& c, std::ostream* os) { *os << c.name; }

class PageTransitionTest : public DialogTest, public ::testing::WithParamInterface<Transition> {
 protected:
  void Run(Step step) {
    switch (step) {
      case Step::kClickAction: Click(1025); break;
      case Step::kClickBack: Click(1026); break;
      case Step::kClickChange: Click(1036); break;
      case Step::kShowDisconnect: dialog->SetCaptions(3); break;
      // Only queued here, so this step goes before the click that asks; a question with no answer
      // queued counts as No.
      case Step::kAnswerYes: boxes.answers.push_back(true); break;
      // The result stays set for all later logins of the case, so one such step covers several
      // clicks.
      case Step::kRefuseLogins: features.results["LoginWithPin"] = FeatureResult::kRefused; break;
      case Step::kFailLogins: features.results["LoginWithPin"] = FeatureResult::kFailure; break;
      case Step::kInsertToken:
        tokens.InsertKey("key", 0);
        // The dialog is told at once, so the change has taken effect before the next step runs.
        dialog->RefreshReaders();
        break;
      case Step::kRemoveToken:
        tokens.Remove(0);
        dialog->RefreshReaders();
        break;
      case Step::kExitRequest:
        // The event queue takes ownership of the event and deletes it. Processing events right
        // away delivers it within this step, so the caller sees `process_ends` change before it
        // goes on.
        QCoreApplication::postEvent(dialog.get(),
                                    new vexakey::worker::DialogMessageEvent(vexakey::worker::WM_EXIT_REQUEST, 0, 0));
        QCoreApplication::processEvents();
        break;
    }
  }
};

TEST_P(PageTransitionTest, EndsOnThePageOfTheTable) {
  const Transition& t = GetParam();
  // The key and the flag must be in place before Start, which chooses the first page from them.
  if (t.token) tokens.InsertKey("key", 0);
  if (t.soft_key_flag) startup::WriteSoftKeyFlag("1");
  Start();
  for (const Step step : t.steps) {
    // An ended program gets no more input, so steps left over after the end are not run.
    if (process_ends > 0) break;
    Run(step);
  }
  EXPECT_EQ(g_nPage, t.page);
  // Both signs of the end must agree with the table: the recorded process end and the dialog's own
  // Exited.
  EXPECT_EQ(process_ends > 0, t.ended);
  EXPECT_EQ(dialog->Exited(), t.ended);
  if (t.ended) return;
  // The page shows its own controls and none of another page's.
  for (const int id : {1040, 1007, 1036, 1041, 1028, 1044, 1008, 1049, 1037}) {
    const auto shown = PageControls(t.page, false);
    EXPECT_EQ(Shown(id), std::find(shown.begin(), shown.end(), id) != shown.end()) << id;
  }
}

using S = Step;
// Some rows work in pairs. Three refused logins end the program and two do not, while four that
// fail without a PIN check never do. Pulling the key on the connection page ends a login made with
// the key; TokenPulledInSoftKeyModeStays starts from the flag instead, so a key put in and pulled
// later changes nothing. In CancelConnectedAnsweredYes, 1025 opens the connection page, the
// caption makes it look connected, the Yes is queued, and 1026 then asks and returns to the login
// page.
const Transition kTransitions[] = {
    {"StartOnLogin", true, false, {}, texts::PAGE_LOGIN, false},
    {"StartOnSoftKeyWithFlag", false, true, {}, texts::PAGE_SOFTKEY_LOGIN, false},
    // A USB key in a reader wins over the flag: a PIN typed out of habit must not land in
    // the router address field, in the clear.
    {"StartOnThePinPageWithFlagAndAKey", true, true, {}, texts::PAGE_LOGIN, false},
    {"ChangeWithTokenGoesToChangePin", true, false, {S::kClickChange}, texts::PAGE_CHANGE_PIN, false},
    {"SoftKeyWithoutToken", false, false, {S::kClickChange}, texts::PAGE_SOFTKEY_LOGIN, false},
    {"LoginGoesToConnection", true, false, {S::kClickAction}, texts::PAGE_CONNECTION, false},
    {"SoftKeyLoginGoesToConnection", false, false, {S::kClickChange, S::kClickAction}, texts::PAGE_CONNECTION, false},
    {"CancelChangePin", true, false, {S::kClickChange, S::kClickBack}, texts::PAGE_LOGIN, false},
    {"CancelConnection", true, false, {S::kClickAction, S::kClickBack}, texts::PAGE_LOGIN, false},
    {"CancelConnectedAnsweredNo",
     true,
     false,
     {S::kClickAction, S::kShowDisconnect, S::kClickBack},
     texts::PAGE_CONNECTION,
     false},
    {"CancelConnectedAnsweredYes",
     true,
     false,
     {S::kClickAction, S::kShowDisconnect, S::kAnswerYes, S::kClickBack},
     texts::PAGE_LOGIN,
     false},
    {"CancelConnectionInSoftKeyMode",
     false,
     false,
     {S::kClickChange, S::kClickAction, S::kClickBack},
     texts::PAGE_SOFTKEY_LOGIN,
     false},
    {"CancelSoftKeyLogin", false, false, {S::kClickChange, S::kClickBack}, texts::PAGE_LOGIN, false},
    {"ExitOnLogin", true, false, {S::kClickBack}, texts::PAGE_LOGIN, true},
    {"ThirdRefusedLoginEnds",
     true,
     false,
     {S::kRefuseLogins, S::kClickAction, S::kClickAction, S::kClickAction},
     texts::PAGE_LOGIN,
     true},
    {"TwoRefusedLoginsStay",
     true,
     false,
     {S::kRefuseLogins, S::kClickAction, S::kClickAction},
     texts::PAGE_LOGIN,
     false},
    {"UncheckedLoginsNeverEnd",
     true,
     false,
     {S::kFailLogins, S::kClickAction, S::kClickAction, S::kClickAction, S::kClickAction},
     texts::PAGE_LOGIN,
     false},
    {"TokenPulledOnConnectionEnds", true, false, {S::kClickAction, S::kRemoveToken}, texts::PAGE_CONNECTION, true},
    {"TokenPulledInSoftKeyModeStays",
     false,
     true,
     {S::kInsertToken, S::kClickAction, S::kRemoveToken},
     texts::PAGE_CONNECTION,
     false},
    {"ExitRequestEnds", true, false, {S::kClickChange, S::kExitRequest}, texts::PAGE_CHANGE_PIN, true},
};

// The row's name becomes part of the test's name, so names must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, PageTransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(DialogTest, CancelWhileConnectedAsksAndRemovesThePolicyOnYes) {
  tokens.InsertKey("key", 0);
  Start();
  Click(1025);
  dialog->SetCaptions(3);
  Click(1026);  // answered No
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"你確定要中止VPN連線嗎?"});
  // Equal lists mean that the box was a question with a choice, not a plain notice.
  EXPECT_EQ(boxes.questions, boxes.texts);
  // Checked between the two clicks, as after the Yes the call is there and could no longer be told
  // apart from one made on No.
  EXPECT_FALSE(features.Called("ApplyIpsecPolicy 2"));
  boxes.answers.push_back(true);
  Click(1026);
  EXPECT_TRUE(features.Called("ApplyIpsecPolicy 2"));
  EXPECT_TRUE(features.Called("UpdateTrayIcon 5"));
}

TEST_F(DialogTest, LeavingSoftKeyModeWritesTheFlag) {
  // No key is inserted, because with one 1036 would lead to the change-PIN page instead.
  Start();
  Click(1036);
  EXPECT_EQ(startup::ReadSoftKeyFlag(), std::optional<std::string>("1"));
  EXPECT_TRUE(g_bSoftKey);
  Click(1026);
  // Leaving writes "0" and does not remove the flag, so a stored "0" differs from a flag never
  // written.
  EXPECT_EQ(startup::ReadSoftKeyFlag(), std::optional<std::string>("0"));
  EXPECT_FALSE(g_bSoftKey);
}

TEST_F(DialogTest, SoftKeyOverAutoConnectAsksFirst) {
  Start();
  Tick(1094, true);
  Click(1036);  // answered No: nothing changes
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  // A missing value, not "0": answering No must write nothing at all.
  EXPECT_FALSE(startup::ReadSoftKeyFlag().has_value());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"若使用VexaSoftKey功能，\n自動連線功能將被關閉，\n是否接受?"});
  EXPECT_EQ(boxes.questions, boxes.texts);
  // Set only after the No, so that its removal below can come from nothing but the Yes.
  SetRunValue("VexaKey_AUTOSTART", "x");
  boxes.answers.push_back(true);
  Click(1036);
  EXPECT_EQ(g_nPage, texts::PAGE_SOFTKEY_LOGIN);
  EXPECT_FALSE(static_cast<QAbstractButton*>(dialog->Control(1094))->isChecked());
  EXPECT_EQ(RegistryRunValue("VexaKey_AUTOSTART"), "");
}

TEST_F(DialogTest, LoginByHandClearsStartWithWindowsAndSetsAutoConnect) {
  tokens.InsertKey("key", 0);
  program_path = base_dir.path().string() + "/VexaKey";  // the base directory keeps its tools folder
  // The run value names this very program, so the start finds it registered; the login below has
  // to clear it.
  SetRunValue("VexaKey_U", program_path);
  Start();
  Type(1007, "1234");
  Tick(1094, true);
  // One click has two effects on the run values: VexaKey_U goes, and VexaKey_AUTOSTART is written
  // because 1094 is ticked.
  Click(1025);
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION);
  EXPECT_EQ(RegistryRunValue("VexaKey_U"), "");
  EXPECT_FALSE(dialog->AutoRun());
  EXPECT_EQ(RegistryRunValue("VexaKey_AUTOSTART"), dialog->BaseDir() + "\\AutoStart.exe -A");
  EXPECT_TRUE(features.Called("KeepAutoConnectPin"));
  EXPECT_EQ(Text(1007), "");  // the PIN does not stay in the edit
  // Shows that the typed PIN reached the login before the edit was emptied.
  EXPECT_FALSE(features.last_pin_was_empty);
}

TEST_F(DialogTest, FailuresOfTheLoginStepsKeepThePage) {
  struct Case {
    AdapterState adapter;
    FeatureResult login;
    bool tools;
    const char* message;
  };
  // Each row breaks one condition and leaves the others good, so the message can only come from
  // that one. The last two share a text but stop at different points, one at the adapter and one
  // at the login.
  const Case cases[] = {
      {AdapterState::kNoNic, FeatureResult::kSuccess, true, "沒有偵測到可用的網卡"},
      {AdapterState::kDisconnected, FeatureResult::kSuccess, true, "網卡沒有連線"},
      {AdapterState::kPresent, FeatureResult::kSuccess, false, "無法直接開啟工具"},
      {AdapterState::kNotAvailable, FeatureResult::kSuccess, true, "此功能尚未提供。"},
      {AdapterState::kPresent, FeatureResult::kNotAvailable, true, "此功能尚未提供。"},
  };
  tokens.InsertKey("key", 0);
  for (const Case& c : cases) {
    // This removes an empty folder only; the end of the loop puts it back for the next row.
    if (!c.tools) std::filesystem::remove(base_dir.path() / "tools");
    features.adapter = c.adapter;
    features.results["LoginWithPin"] = c.login;
    boxes.texts.clear();
    Start();
    Click(1025);
    EXPECT_EQ(g_nPage, texts::PAGE_LOGIN) << c.message;
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
    EXPECT_EQ(vexakey::key::g_nLoginFailures, 0) << c.message;  // nothing here counts as a failed login
    // Does nothing, without an error, in the rows that left the folder in place.
    std::filesystem::create_directory(base_dir.path() / "tools");
  }
}

// A work folder that is not the user's own and private stops the login with the folder
// named, before anything runs there; the message list's log tells why in English.
TEST_F(DialogTest, AWorkFolderThatIsNotPrivateStopsTheLoginAndSaysWhy) {
  const std::filesystem::path work = user_folders.WorkFolder();
  const std::filesystem::path elsewhere = user_folders.dir.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(work.parent_path());
  // The parent gets mode 0700, so that the work folder itself is the one thing wrong.
  std::filesystem::permissions(work.parent_path(), std::filesystem::perms::owner_all);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* reason;
  };
  const Case cases[] = {
      {"a link", [&] { std::filesystem::create_directory_symlink(elsewhere, work); },
       "it is a symbolic link, not a folder"},
      {"open to others",
       [&] {
         std::filesystem::create_directory(work);
         // The mode is set in a second step because creation is subject to the umask; 0700 with
         // 0007 gives 0707 exactly.
         std::filesystem::permissions(work, std::filesystem::perms::owner_all | std::filesystem::perms::others_all);
       },
       "others may use it (its mode must be 0700)"},
  };
  tokens.CreateInserted("key", 0);
  for (const Case& c : cases) {
    // Removes the link itself and not its target, and does nothing in the first round, when there
    // is no such entry yet. A folder has to be empty to be removed this way.
    std::filesystem::remove(work);
    c.arrange();
    boxes.texts.clear();
    // A known starting directory lets the check below tell whether the login moved into the work
    // folder.
    QDir::setCurrent(QString::fromStdString(base_dir.path().string()));
    Start();
    Click(1025);
    EXPECT_EQ(g_nPage, texts::PAGE_LOGIN) << c.what;
    const std::string box = "VexaKey 無法使用工作資料夾 " + work.string() +
                            "：它必須是只有您自己能使用的資料夾（權限 0700），而不是連結。請刪除或更正後再試一次。";
    EXPECT_EQ(boxes.texts, std::vector<std::string>{box}) << c.what;
    EXPECT_EQ(std::filesystem::current_path(), base_dir.path()) << c.what << ": the folder was not entered";
    const std::string log = test_support::FileText(user_folders.LogFile());
    // Searched for, not compared whole, as the log can hold other lines too. The reason is part of
    // the text sought, so a refusal on other grounds fails.
    EXPECT_NE(log.find("cannot use the work folder " + work.string() + ": " + c.reason), std::string::npos)
        << c.what << ": " << log;
    // Had the link been followed, whatever the login writes would have landed in its target.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.what;
    EXPECT_FALSE(features.Called("ConnectWorker")) << c.what;
  }
}

}  // namespace
}  // namespace client_test
