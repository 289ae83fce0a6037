// Two factory-fresh keys provisioned for the same router: one through the administrator
// edition's pages as an operator clicks them, one with vexakey-provision. The profiles
// differ only where the operator chose differently, and the user edition connects with
// each key.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

#include "e2e_fixture.h"
#include "e2e_window.h"
#include "program_run.h"
#include "scripted_message_boxes.h"
#include "test_certificates.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/token_readers.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/host/host_state.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/profile/account_profile.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace e2e {
namespace {

constexpr const char* kFactoryPin = "5937";  // the page-0 PIN becomes the admin-made key's PIN
constexpr const char* kAliceSerial = "A1A2A3A4A5A6A7A8";
constexpr const char* kBobSerial = "B1B2B3B4B5B6B7B8";
constexpr int kStepMs = 60000;

class ProvisioningTest : public EndToEndTest {
 protected:
  ProvisioningTest() { provision_key = false; }

  void SetUp() override {
    EndToEndTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
    // looked for here before tokens are made.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the pages would not go on";
    tokens.CreateFactoryFresh("alice", 2, kAliceSerial);
    tokens.CreateFactoryFresh("bob", 2, kBobSerial);
  }

  void TearDown() override {
    EndWindow(dialog);
    // Restored here as well, for a test that an ASSERT ended before its own restore.
    QDir::setCurrent(previous_dir);
  }

  // The window's end is only counted, in `ends`, so a test can wait for it without the test
  // process ending.
  void StartAdministratorEdition() {
    dialog =
        StartWindow(vexakey::app::kAdminEdition, base / "VexaKeyAdmin", boxes, features.Parts(), [this] { ++ends; });
    dialog->OnSelLanguage(0);
  }

  void Type(int id, const std::string& text) {
    // The id must be that of a QLineEdit: the cast gives null for any other control.
    qobject_cast<QLineEdit*>(dialog->Control(id))->setText(QString::fromStdString(text));
  }
  void Click(int id) { ClickButton(*dialog, id); }

  // vexakey-provision in the base directory, the secrets on descriptor 3; its exit code.
  int RunProvisionProgram(const std::vector<std::string>& arguments, const std::string& secrets) {
    std::vector<std::string> command = {(base / "vexakey-provision").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return test_support::RunWithSecretsOnFd3(command, secrets, dir.path()).status;
  }

  // Reading goes through process-wide state: the reader is chosen, the profile is read into a
  // global, and the choice is cleared again. The return by value copies the global, so a second
  // call does not change the first result. EXPECT is used because ASSERT can return only from a
  // void function.
  vexakey::profile::AccountProfile ProfileOfKeyIn(int slot) {
    vexakey::state::SetReader(tokens.ReaderName(slot));
    EXPECT_EQ(vexakey::key::ReadKeyProfile(), 1) << vexakey::worker::g_szMsgBoxText.Get();
    vexakey::state::SetReader("");
    return vexakey::key::g_AccountProfile;
  }

  // The user edition started automatically with `pin` connects with the key in slot 0.
  bool UserEditionConnects(const std::string& pin) {
    // Counted before the start, so that a line left by an earlier connection does not pass for
    // this one: with one line already there, `before` is 1 and it takes a second line to succeed.
    const std::size_t before = Occurrences(ClientLog(), "VPN connection OK.");
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(QString::fromStdString(base.string()));
    client.start(QString::fromStdString((base / "VexaKey").string()), {"-A", QString::fromStdString("-P:" + pin)});
    // A client that did not start is not waited for, as && stops at the first false.
    const bool connected = client.waitForStarted() &&
                           WaitUntil([&] { return Occurrences(ClientLog(), "VPN connection OK.") > before; }, kStepMs);
    // Killed whether it connected or not, then waited for, so the process is gone before the
    // caller changes the key in the slot.
    client.kill();
    client.waitForFinished();
    return connected;
  }

  // Overlapping matches count too, since the search resumes one character on: "aa" is found twice
  // in "aaa", at 0 and 1.
  static std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  QString previous_dir = QDir::currentPath();
  // Declared before `dialog`, which is given both, so they are destroyed after it.
  client_test::ScriptedMessageBoxes boxes;
  vexakey::app::ClientFeatures features{true};
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog;
  int ends = 0;
};

// Each key is made in its own way, then both profiles are read back and compared, and last the
// user edition connects with each key alone in slot 0. The profiles are read before any
// connection, so they show what provisioning wrote.
TEST_F(ProvisioningTest, TheAdministratorPagesAndTheProgramMakeTheSameKeyForTheSameChoices) {
  // Through the pages: alice's key, bound to nothing, port 10443, a WINS server.
  tokens.Insert("alice", 0);
  StartAdministratorEdition();
  Type(1007, kFactoryPin);
  Click(1025);
  // Checked without a wait, so the click itself must have turned the page; the router login below
  // is polled for instead.
  ASSERT_EQ(vexakey::state::g_nPage, vexakey::texts::PAGE_ROUTER_LOGIN)
      << (boxes.texts.empty() ? "" : boxes.texts.back());
  Type(1008, router->address());
  Type(1009, "admin");
  Type(1010, kRouterPassword);
  Click(1025);
  ASSERT_TRUE(WaitUntil([] { return vexakey::state::g_nPage == vexakey::texts::PAGE_PROVISION; }, kStepMs))
      << (boxes.texts.empty() ? "" : boxes.texts.back()) << router->LogText();
  EXPECT_EQ(dialog->ControlText(1002), "Sales");
  Type(1011, "alice-pc");
  static_cast<QComboBox*>(dialog->Control(1096))->setCurrentIndex(1);  // 10443
  for (const auto& [id, text] : {std::pair{1098, "10"}, {1099, "0"}, {1100, "0"}, {1101, "9"}}) Type(id, text);
  boxes.answers.push_back(false);  // "Export another USB key?" No: the program ends
  // The button may still be disabled when the page appears, and a disabled button ignores clicks.
  ASSERT_TRUE(WaitUntil([&] { return dialog->Control(1025)->isEnabled(); }, kStepMs));
  Click(1025);
  ASSERT_TRUE(WaitUntil([&] { return ends > 0; }, kStepMs))
      << (boxes.texts.empty() ? "" : boxes.texts.back()) << router->LogText();
  EXPECT_EQ(boxes.questions, std::vector<std::string>{
                                 "Successed in exporting account data to USB key.\r\nExport another USB key?"});
  // The window goes before its key is taken out of the slot.
  dialog.reset();
  QDir::setCurrent(previous_dir);

  // With the program: bob's key, with the choices of the first where they are the same.
  tokens.Remove(0);
  tokens.Insert("bob", 1);
  // Both descriptor options name 3, so the two secrets travel as lines of one stream: the router
  // password first, then the PIN. No WINS option is given, which is why bob's profile shows
  // 0.0.0.0.
  const int status = RunProvisionProgram(
      {"key", "--router", router->address(), "--user", "admin", "--reader", tokens.ReaderName(1), "--group", "Sales",
       "--host-name", "bob-pc", "--port", "443", "--password-fd", "3", "--pin-fd", "3"},
      std::string(kRouterPassword) + "\n" + kUserPin + "\n");
  ASSERT_EQ(status, 0) << router->LogText();

  // Alice's key goes back beside bob's, so both can be read without swapping.
  tokens.Insert("alice", 0);
  const vexakey::profile::AccountProfile alice = ProfileOfKeyIn(0);
  const vexakey::profile::AccountProfile bob = ProfileOfKeyIn(1);
  EXPECT_EQ(alice.host_name, "alice-pc");
  EXPECT_EQ(bob.host_name, "bob-pc");
  EXPECT_EQ(alice.port, "10443");
  EXPECT_EQ(bob.port, "443");
  EXPECT_EQ(alice.wins_server, "10.0.0.9");
  EXPECT_EQ(bob.wins_server, "0.0.0.0");
  // Everything else is the same.
  vexakey::profile::AccountProfile alice_as_bob = alice;
  // The three fields that were meant to differ are levelled in a copy, so a difference in anything
  // else the record holds fails the comparison. `alice` itself stays as read for the checks after
  // it.
  alice_as_bob.host_name = bob.host_name;
  alice_as_bob.port = bob.port;
  alice_as_bob.wins_server = bob.wins_server;
  EXPECT_EQ(vexakey::profile::BuildProfileRecord(alice_as_bob), vexakey::profile::BuildProfileRecord(bob));
  // Equal records could both be wrong, so the address is also held against the router itself.
  EXPECT_EQ(alice.router_address[0], router->address());
  // The certificate the router presents: the user edition pins it below.
  EXPECT_EQ(alice.server_certificate, test_support::CertificateLine(router->ServerCertificateFile()));

  // The user edition connects with each key.
  tokens.Remove(1);
  // Each key opens with the PIN it was provisioned with: alice's with the one typed on the first
  // page, bob's with the one sent on descriptor 3.
  EXPECT_TRUE(UserEditionConnects(kFactoryPin)) << ClientLog() << router->LogText();
  tokens.Remove(0);
  tokens.Insert("bob", 0);
  EXPECT_TRUE(UserEditionConnects(kUserPin)) << ClientLog() << router->LogText();
  // Searched after both connections, so that what they logged is covered too.
  for (const char* secret : {kRouterPassword, kUserPin}) {
    EXPECT_EQ(ClientLog().find(secret), std::string::npos) << secret;
    EXPECT_EQ(router->LogText().find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace e2e
