// The built base directory read-only, as an installed one is (a read-only bind mount, so
// that root is held to it too): a key is provisioned with vexakey-provision, AutoStart
// starts the client, which logs in and connects and, asked to end, disconnects from the
// router; ipseclose -c cleans up; and the administrator edition's window provisions a
// key. Each program finds what it writes a place in the user's folders: nothing changes
// in the base directory, and the work folders hold no reply file afterwards.
#include <signal.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "e2e_window.h"
#include "file_facts.h"
#include "folder_mounts.h"
#include "private_mounts.h"
#include "program_run.h"
#include "scripted_message_boxes.h"
#include "setup_skip.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/startup/auto_connect_pin.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kConnectMs = 60000;
constexpr int kEndMs = 30000;

// What a directory holds: each path below it with its kind, mode and bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    std::string facts = std::to_string(static_cast<int>(status.type())) + " " +
                        std::to_string(static_cast<unsigned>(status.permissions()));
    if (status.type() == fs::file_type::regular) facts += " " + test_support::FileText(entry.path());
    entries[entry.path().lexically_relative(root).string()] = facts;
  }
  return entries;
}

// The files a getweb run leaves in the work folder, and getweb's log.
std::vector<std::string> RepliesIn(const fs::path& work_folder) {
  std::vector<std::string> left;
  for (const char* name : {"startvpn.txt", "startvpn2.txt", "getsysinfo.txt", "getconninfo.txt", "stopvpn.txt",
                           "stopvpn2.txt", "erase.txt", "loadgrouplist.txt", "loaduserconf2.txt", "getweb.log"}) {
    if (fs::exists(work_folder / name)) left.emplace_back(name);
  }
  return left;
}

class ReadOnlyBaseTest : public EndToEndTest {
 protected:
  ReadOnlyBaseTest() { provision_key = false; }

  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
    if (!PrivateMountsSkipReason().empty()) return test_support::SkipForMissingSetup(PrivateMountsSkipReason());
    tokens.CreateFactoryFresh("alice", 2, kSerial);
    tokens.Insert("alice", 0);
    // The router's CA is in getweb's trust file already, as an installation would have it.
    ASSERT_EQ(mounts.ReadOnly(base), "");
    before = Snapshot(base);
  }

  int Run(const std::vector<std::string>& command, const std::string& secrets = "") {
    const test_support::ProgramRun run = test_support::RunWithSecretsOnFd3(command, secrets, dir.path());
    output += run.All();
    return run.status;
  }

  void ExpectBaseUnchangedAndNoReplyLeftIn(const fs::path& work_folder) {
    EXPECT_EQ(Snapshot(base), before) << "the base directory changed";
    EXPECT_EQ(RepliesIn(work_folder), std::vector<std::string>{}) << "left in " << work_folder;
    EXPECT_EQ(test_support::FileMode(work_folder), 0700u);
  }

  FolderMounts mounts;
  std::map<std::string, std::string> before;
  std::string output;
};

TEST_F(ReadOnlyBaseTest, ProvisioningConnectingAndDisconnectingWriteNothingBesideThePrograms) {
  ASSERT_TRUE(fs::is_directory(base / "tools"));
  EXPECT_NE(::access((base / "tools").c_str(), W_OK), 0) << "the base directory is not read-only";

  const int provisioned = Run({(base / "vexakey-provision").string(), "key", "--router", router->address(), "--user",
                               "admin", "--reader", tokens.ReaderName(0), "--group", "Sales", "--host-name", "alice",
                               "--port", "443", "--password-fd", "3", "--pin-fd", "3"},
                              std::string(kRouterPassword) + "\n" + kUserPin + "\n");
  ASSERT_EQ(provisioned, 0) << output << router->LogText();

  // The auto-connect entry's start: AutoStart, then the client with the PIN kept for it.
  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin(kUserPin));
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VEXAKEY_TIME_SCALE", "0.2");  // the stop dialogue's waits, enough for a loaded machine
  StartProgram(client, "AutoStart", {"-A"}, env);
  ASSERT_TRUE(client.waitForStarted());
  const bool connected =
      WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  if (!connected) client.kill();
  ASSERT_TRUE(connected) << ClientLog() << router->LogText() << client.readAllStandardError().toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);  // a logout: disconnect, then end
  const bool ended = client.waitForFinished(kEndMs);
  if (!ended) client.kill();
  ASSERT_TRUE(ended) << ClientLog();
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  EXPECT_EQ(Requests("stop"), 1) << router->LogText() << ClientLog();
  EXPECT_EQ(Requests("stopresponse"), 1) << router->LogText() << ClientLog();

  EXPECT_EQ(Run({(base / "ipseclose").string(), "-c"}), 0) << output;

  ExpectBaseUnchangedAndNoReplyLeftIn(WorkFolder());
  std::vector<std::string> private_folders;
  for (const auto& entry : fs::directory_iterator(WorkFolder().parent_path())) {
    private_folders.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(private_folders, std::vector<std::string>{"VexaKey"}) << "the provisioning's run folder was left";
  EXPECT_NE(ClientLog().find("VPN connection OK."), std::string::npos) << "the one log of the run";
}

TEST_F(ReadOnlyBaseTest, TheAdministratorEditionProvisionsAKeyFromIt) {
  client_test::ScriptedMessageBoxes boxes;
  vexakey::app::ClientFeatures features{true};
  int ends = 0;
  const QString previous_dir = QDir::currentPath();
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog =
      StartWindow(vexakey::app::kAdminEdition, base / "VexaKeyAdmin", boxes, features.Parts(), [&] { ++ends; });
  dialog->OnSelLanguage(0);
  const auto type = [&](int id, const std::string& text) {
    qobject_cast<QLineEdit*>(dialog->Control(id))->setText(QString::fromStdString(text));
  };
  type(1007, "5937");  // the factory PIN, which becomes the key's PIN
  ClickButton(*dialog, 1025);
  ASSERT_EQ(vexakey::state::g_nPage, vexakey::texts::PAGE_ROUTER_LOGIN)
      << (boxes.texts.empty() ? "" : boxes.texts.back());
  type(1008, router->address());
  type(1009, "admin");
  type(1010, kRouterPassword);
  ClickButton(*dialog, 1025);
  ASSERT_TRUE(WaitUntil([] { return vexakey::state::g_nPage == vexakey::texts::PAGE_PROVISION; }, kConnectMs))
      << (boxes.texts.empty() ? "" : boxes.texts.back()) << router->LogText();
  type(1011, "alice-pc");
  boxes.answers.push_back(false);  // "Export another USB key?" No: the program ends
  ASSERT_TRUE(WaitUntil([&] { return dialog->Control(1025)->isEnabled(); }, kConnectMs));
  ClickButton(*dialog, 1025);
  const bool exported = WaitUntil([&] { return ends > 0; }, kConnectMs);
  EndWindow(dialog);
  QDir::setCurrent(previous_dir);
  ASSERT_TRUE(exported) << (boxes.texts.empty() ? "" : boxes.texts.back()) << router->LogText();
  EXPECT_EQ(boxes.questions, std::vector<std::string>{
                                 "Successed in exporting account data to USB key.\r\nExport another USB key?"});
  ExpectBaseUnchangedAndNoReplyLeftIn(client_environment.user_folders.WorkFolder("VexaKeyAdmin"));
}

}  // namespace
}  // namespace e2e
