// Start-up: the reader list and its failure, Run values, automatic start, soft-key
// resume and the host checks of Windows Vista and 7.
#include <QAbstractButton>
#include <QDir>

#include <filesystem>

#include "dialog_fixture.h"
#include "no_pcscd.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/tunnel/os_class.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;
namespace startup = vexakey::startup;

// The token library's readers plus one it does not know: registering for that one's
// changes fails, as it does for a reader whose driver is gone.
class ReadersWithAStranger final : public TokenReaders {
 public:
  std::uint32_t ListReaders(std::vector<std::string>* names) override {
    const std::uint32_t status = UtapiReaders().ListReaders(names);
    names->push_back("No Such Reader 9");
    return status;
  }
  std::uint32_t GetDevState(const std::string& reader, std::uint32_t* state) override {
    return UtapiReaders().GetDevState(reader, state);
  }
  std::uint32_t SetDevChgFunc(const std::string& reader, ReaderChangeCallback arrival, ReaderChangeCallback removal,
                              void* user) override {
    return UtapiReaders().SetDevChgFunc(reader, arrival, removal, user);
  }
};

TEST_F(DialogTest, DriverMissingStopsStartUp) {
  static ReadersWithAStranger stranger;  // outlives the dialog, which unregisters through it
  readers = &stranger;
  SetRunValue("VexaKey_U", program_path);
  SetRunValue("VexaKey_AUTOSTART", "x");
  command_line = program_path + " -A";
  Start();
  EXPECT_TRUE(dialog->StartupStopped());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"驅動程式或檔案不存在"});
  EXPECT_FALSE(Text(1106).empty());  // the help text is there all the same
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  EXPECT_FALSE(features.Called("UpdateTrayIcon 1"));  // no tray icon
  EXPECT_FALSE(dialog->AutoRun());                     // Run values not read
  EXPECT_FALSE(static_cast<QAbstractButton*>(dialog->Control(1094))->isChecked());
  EXPECT_FALSE(features.Called("GetAdapterList"));     // no automatic start
}

// Declared after the simulated readers of DialogTest: the transport is pcscd's, and
// pcscd is not running. That is no missing driver: the box says how to start it.
class NoSmartCardServiceStartTest : public DialogTest {
 protected:
  test_support::NoPcscd no_pcscd;
};

TEST_F(NoSmartCardServiceStartTest, StartUpStopsAndSaysHowToStartTheService) {
  Start();
  EXPECT_TRUE(dialog->StartupStopped());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"pcscd沒有執行：VexaKey需要此智慧卡服務才能存取USB Key。\n"
                                                  "請以\"sudo systemctl start pcscd\"啟動後，再重新開啟VexaKey。"});
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  EXPECT_FALSE(features.Called("UpdateTrayIcon 1"));
}

TEST_F(DialogTest, OrdinaryStartAddsTheTrayIconAndReadsRunValues) {
  SetRunValue("VexaKey_U", program_path);
  SetRunValue("VexaKey_AUTOSTART", base_dir.path().string() + "\\AutoStart.exe -A");
  Start();
  EXPECT_FALSE(dialog->StartupStopped());
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(features.Called("UpdateTrayIcon 1"));
  EXPECT_TRUE(dialog->AutoRun());
  EXPECT_EQ(dialog->BaseDir(), base_dir.path().string());
  EXPECT_TRUE(static_cast<QAbstractButton*>(dialog->Control(1094))->isChecked());
  EXPECT_EQ(vexakey::tunnel::g_szOsClass, "other");
  EXPECT_TRUE(launcher.Calls().empty());
}

// The working directory and the command line name the program's folder only by chance:
// a login session starts programs in the home folder, and a script may start the
// program by a relative path, a PATH lookup or a link.
TEST_F(DialogTest, TheBaseDirectoryIsTheProgramsFolderHoweverItWasStarted) {
  const test_support::TempDir elsewhere;
  const std::string base = base_dir.path().string();
  struct Case {
    const char* how;
    std::string command_line;
    bool automatic;
  };
  const Case cases[] = {
      {"by a relative path", "./VexaKey -A -P:1234", true},
      {"by a PATH lookup", "VexaKey -A -P:1234", true},
      {"through a link in another folder", (elsewhere.path() / "vexakey").string() + " -A -P:1234", true},
      {"by its quoted path", "\"" + base + "/VexaKey\" -A -P:1234", true},
      {"by hand, by a path that names another folder", "/opt/vexakey/VexaKey", false},
  };
  tokens.InsertKey("key", 0);
  for (const Case& c : cases) {
    QDir::setCurrent(QString::fromStdString(elsewhere.path().string()));
    command_line = c.command_line;
    Start();
    EXPECT_EQ(dialog->BaseDir(), base) << c.how;
    EXPECT_FALSE(dialog->AutoRun()) << c.how;
    if (!c.automatic) continue;
    EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION) << c.how << (boxes.texts.empty() ? "" : " " + boxes.texts.back());
    // The work folder is entered at the login; the base directory is only read.
    EXPECT_EQ(std::filesystem::current_path(), user_folders.WorkFolder()) << c.how;
  }
}

TEST_F(DialogTest, AutomaticStartLogsInAndConnects) {
  tokens.InsertKey("key", 0);
  const auto base = base_dir.path().string();  // it has a tools folder
  command_line = base + "/VexaKey -A -P:1234";
  Start();
  EXPECT_EQ(dialog->BaseDir(), base);
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION);
  EXPECT_TRUE(features.Called("ConnectWorker"));
  EXPECT_FALSE(features.last_pin_was_empty);
  EXPECT_FALSE(features.Called("StoredAutoConnectPin"));
  EXPECT_TRUE(start.pin.empty());  // wiped once the login used it
  EXPECT_TRUE(dialog->isHidden());
}

TEST_F(DialogTest, AnAutomaticStartFromAQuotedProgramPathStillEntersTheToolsFolder) {
  tokens.InsertKey("key", 0);
  const auto base = base_dir.path().string();
  command_line = "\"" + base + "/VexaKey\" -A -P:1234";  // as a path with blanks is written
  Start();
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION) << (boxes.texts.empty() ? "" : boxes.texts.back());
  EXPECT_TRUE(features.Called("ConnectWorker"));
}

// Only the argument "-A" makes the start automatic: a program in a folder named like the
// switches, or arguments that merely hold their characters, start as by hand, and the
// "-P:" of such a folder is no PIN.
TEST_F(DialogTest, OnlyTheArgumentMinusAStartsAutomatically) {
  const std::string switch_like = "/home/x/my-Apps-P:1234/VexaKey";
  struct Case {
    std::string command_line;
    bool automatic;
  };
  const Case cases[] = {
      {switch_like, false},
      {"/opt/vexakey/VexaKey x-A -Afoo y-P:1234", false},
      {switch_like + " -A", true},
  };
  tokens.InsertKey("key", 0);
  for (const Case& c : cases) {
    features.calls.clear();
    command_line = c.command_line;
    Start();
    EXPECT_EQ(g_szCmdLine.Automatic(), c.automatic) << c.command_line;
    EXPECT_EQ(g_szCmdLine.Get(), c.command_line);
    EXPECT_EQ(features.Called("GetAdapterList"), c.automatic) << c.command_line;  // the login's first step
    EXPECT_EQ(g_nPage, c.automatic ? texts::PAGE_CONNECTION : texts::PAGE_LOGIN) << c.command_line;
    // No PIN came from the command line: the automatic login asks for the kept one.
    EXPECT_EQ(features.Called("StoredAutoConnectPin"), c.automatic) << c.command_line;
    EXPECT_TRUE(start.pin.empty()) << c.command_line;
  }
}

TEST_F(DialogTest, SoftKeyFlagResumesSoftKeyMode) {
  const std::pair<const char*, int> cases[] = {{"1", texts::PAGE_SOFTKEY_LOGIN}, {"0", texts::PAGE_LOGIN}};
  for (const auto& [flag, page] : cases) {
    startup::WriteSoftKeyFlag(flag);
    Start();
    EXPECT_EQ(g_nPage, page) << flag;
    EXPECT_EQ(g_bSoftKey, page == texts::PAGE_SOFTKEY_LOGIN) << flag;
  }
}

TEST_F(DialogTest, HostChecksOnWindows7WarnAndCancelTheAutomaticStart) {
  test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "6.1.7601");
  launcher.AnswerCapture("cmd /c sc query scardsvr", "STATE : 1 STOPPED");
  launcher.AnswerCapture("cmd /c netsh firewall show state", "Operational mode                  = Enable");
  tokens.InsertKey("key", 0);
  command_line = base_dir.path().string() + "/VexaKey -A";
  Start();  // EnableLUA cannot be read: UAC counts as on
  EXPECT_EQ(vexakey::tunnel::g_szOsClass, "vista");
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("Windows 7"), std::string::npos);
  EXPECT_NE(boxes.texts[0].find("不要通知"), std::string::npos);
  EXPECT_FALSE(g_szCmdLine.Automatic());
  EXPECT_EQ(g_szCmdLine.Get(), "");
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  const auto commands = launcher.CommandTexts();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0], "cmd /c sc query scardsvr");
  EXPECT_EQ(commands[1].find("cmd /c "), 0u);
  EXPECT_NE(commands[1].find("\\system32\\svchost.exe -k LocalService"), std::string::npos);
  EXPECT_EQ(commands[2], "cmd /c sc start scardsvr");
  EXPECT_EQ(commands[3], "cmd /c netsh firewall show state");
}

TEST_F(DialogTest, NoHostChecksOnXp) {
  test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "5.1");
  Start();
  EXPECT_EQ(vexakey::tunnel::g_szOsClass, "xp");
  EXPECT_TRUE(launcher.Calls().empty());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DialogTest, ExitStoresTheAutoConnectSetting) {
  struct Case {
    bool ticked;
    const char* pin;
    const char* autostart_suffix;  // after the base directory; nullptr: empty value
    bool kept;
  };
  const Case cases[] = {{true, "1234", "\\AutoStart.exe -A", true},
                        {true, "", "\\AutoStart.exe -A", false},
                        {false, "1234", nullptr, false}};
  for (const Case& c : cases) {
    features.calls.clear();
    Start();
    Tick(1094, c.ticked);
    Type(1007, c.pin);
    dialog->ExitClient();
    const std::string expected = c.autostart_suffix ? dialog->BaseDir() + c.autostart_suffix : "";
    EXPECT_EQ(RegistryRunValue("VexaKey_AUTOSTART"), expected);
    EXPECT_EQ(features.Called("KeepAutoConnectPin"), c.kept);
    EXPECT_EQ(features.calls.back(), "UpdateTrayIcon 2");
    EXPECT_TRUE(dialog->Exited());
  }
}

}  // namespace
}  // namespace client_test
