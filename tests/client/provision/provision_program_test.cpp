// vexakey-provision as an operator runs it: from a base directory of its own with getweb
// in tools/, against the router emulator on ports 443 and 10443 (as root only), on a
// factory-fresh simulated key that the user edition then uses to answer the router.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "file_facts.h"
#include "program_run.h"
#include "router_emulator_process.h"
#include "setup_skip.h"
#include "sim_tokens.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "user_folders.h"
#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/key/pin_jobs.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/state/program_state.h"


namespace vexakey::provision {
namespace {

constexpr const char* kPassword = "Adm1nPass";
constexpr const char* kPin = "8642";
constexpr const char* kSerial = "0102030405060708";
constexpr const char* kKnownAccessCode = "Xk3v9QpL2mN8rT5w";

using test_support::ProgramRun;

class KeyWindow final : public key::KeyJobWindow {
 public:
  void ShowKeyMessage(std::string_view text) override { shown.emplace_back(text); }
  void EnableActionButtons(bool) override {}
  void ExitClient() override {}
  std::vector<std::string> shown;
};

class ProvisionProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) return test_support::SkipForMissingSetup("the router ports 443 and 10443 need root");
    state::g_nLanguage = 0;
    key::LoadDefaultPin();  // as the user edition's start-up does
    LayOutBaseDirectory();
    tokens.CreateFactoryFresh("fresh", 2, kSerial);
    tokens.Insert("fresh", 0);
  }

  // The program, lib/ and tools/getweb, as in a base directory: the program finds its
  // tools folder, and getweb its trust file, beside themselves.
  void LayOutBaseDirectory() {
    std::filesystem::create_directories(tools_dir);
    std::filesystem::copy_file(VEXAKEY_PROVISION_PROGRAM, base_dir / "vexakey-provision");
    std::filesystem::create_directory_symlink(VEXAKEY_DIST_LIB_DIR, base_dir / "lib");
    std::filesystem::copy_file(VEXAKEY_GETWEB_PROGRAM, tools_dir / "getweb");
  }

  void StartRouter(const std::string& config, const std::string& script = "") {
    test_support::RouterEmulatorSetup setup;
    setup.config = config;
    setup.script = script;
    setup.address = address;
    setup.https_ports = "443,10443";
    router = std::make_unique<test_support::RouterEmulatorProcess>(dir.path() / "router", setup);
    ASSERT_TRUE(router->Listening()) << router->LogText();
    router->TrustFromGetwebIn(tools_dir);
  }

  // Runs the program with `arguments`; `secrets` is what descriptor 3 reads.
  ProgramRun Run(const std::vector<std::string>& arguments, const std::string& secrets) {
    std::vector<std::string> command = {(base_dir / "vexakey-provision").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return test_support::RunWithSecretsOnFd3(command, secrets, dir.path());
  }

  std::vector<std::string> KeyArguments(const std::string& group = "Sales") {
    return {"key", "--router", address, "--user", "admin", "--reader", tokens.ReaderName(0), "--group", group,
            "--host-name", "alice", "--mac2", "00-1a-2b-3c-4d-5f", "--port", "443", "--wins", "10.0.0.9",
            "--password-fd", "3", "--pin-fd", "3"};
  }

  // The user edition's connect steps with the key: its profile, the PIN login, the
  // router's challenge and the key's answer, with getweb pinned to the profile's
  // certificate as the user edition's requests are. True when the router accepted the
  // answer.
  bool UserEditionAnswersTheRouter() {
    const std::string reader = tokens.ReaderName(0);
    state::SetReader(reader);
    if (key::ReadKeyProfile() != 1) return false;
    KeyWindow window;
    if (key::LoginWithPin(window, reader, kPin) != key::PinCheck::kAccepted) return false;
    const profile::AccountProfile& profile = key::g_AccountProfile;
    const router::RouterAccount account{profile.user_name, profile.password};
    const router::WanEndpoint endpoint{profile.router_address[0], profile.port};
    // As the client does: getweb from the tools folder, run in the user's work folder.
    platform::SetToolsFolder(tools_dir);
    const std::filesystem::path work_folder = user_folders.WorkFolder();
    std::filesystem::create_directories(work_folder);
    router::WebRequestRunner runner(platform::SystemLauncher(), work_folder);
    runner.PinRouterCertificate(profile.server_certificate);
    const auto start_url = router::StartConnectionUrl(
        {account, endpoint, {profile.version, profile.group_name, key::g_szKeySerial}, "other", std::nullopt});
    if (!start_url) return false;
    const auto started = runner.Run(*router::ComposeGetwebCommand(router::WebRequest::kStart, *start_url), {1, 1, 30});
    if (!started.reply) return false;
    const router::StartReply start = router::InterpretStartReply(*started.reply, profile.version);
    if (start.outcome != router::StartReplyOutcome::kChallenge) return false;
    key::g_szChallenge = start.challenge;
    if (!key::AnswerChallenge(window, reader)) return false;
    const auto response_url = router::ResponseUrl(
        {account, endpoint, profile.group_name, key::g_szKeySerial, key::g_szResponse, "127.0.0.1"});
    if (!response_url) return false;
    const auto answered =
        runner.Run(*router::ComposeGetwebCommand(router::WebRequest::kResponse, *response_url), {1, 1, 45});
    return answered.reply &&
           router::InterpretResponseReply(*answered.reply, 1).outcome == router::ResponseReplyOutcome::kAccepted;
  }

  // Every file the program, getweb and the user edition's steps left in the base
  // directory and the user's folders.
  std::string FilesLeft() const {
    std::string text;
    for (const std::filesystem::path& root : {tools_dir, user_folders.dir.path()}) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().filename() == "getweb") continue;
        text += test_support::FileText(entry.path());
      }
    }
    return text;
  }

  // The program wrote nothing beside itself, and its run's work folder is gone.
  void ExpectNothingWrittenButTheTrustFile() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base_dir)) {
      names.push_back(entry.path().lexically_relative(base_dir).string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lib", "tools", "tools/getweb", "tools/getweb-trust.pem",
                                               "vexakey-provision"}));
    const std::filesystem::path runtime = user_folders.runtime / "vexakey";
    EXPECT_TRUE(!std::filesystem::exists(runtime) || std::filesystem::is_empty(runtime)) << "a run folder was left";
  }

  void TearDown() override { platform::SetToolsFolder({}); }

  void ExpectNoSecretIn(const std::string& text, const char* where) {
    for (const char* secret : {kPassword, kPin, kKnownAccessCode}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where << ":\n" << text;
    }
  }

  test_support::TempDir dir;
  std::filesystem::path base_dir = dir.path() / "base";
  std::filesystem::path tools_dir = base_dir / "tools";
  test_support::ScopedEnv time_scale{"VEXAKEY_TIME_SCALE", "0.1"};
  test_support::ScopedEnv registry{"VEXAKEY_REGISTRY_DIR", (dir.path() / "registry").string()};
  test_support::ScopedEnv sealing{"VEXAKEY_DATA_PROTECTION_DIR", (dir.path() / "sealing").string()};
  test_support::UserFolders user_folders;
  test_support::SimTokens tokens;
  std::string address = test_support::RandomLoopbackAddress();
  std::unique_ptr<test_support::RouterEmulatorProcess> router;
};

TEST_F(ProvisionProgramTest, ProvisionedKeyAnswersTheRouterThatIssuedItsAccessCode) {
  StartRouter("admin admin Adm1nPass\ngroup Sales\ngroup Service\n");
  const ProgramRun run = Run(KeyArguments(), std::string(kPassword) + "\n" + kPin + "\n");
  ASSERT_EQ(run.status, 0) << run.All() << router->LogText();
  EXPECT_NE(run.out.find("Successed in exporting account data to USB key."), std::string::npos) << run.out;
  ExpectNothingWrittenButTheTrustFile();

  state::SetReader(tokens.ReaderName(0));
  ASSERT_EQ(key::ReadKeyProfile(), 1);
  EXPECT_EQ(profile::BuildProfileRecord(key::g_AccountProfile).value_or(""),
            "admin,Adm1nPass," + address + ",,,,2,Sales,alice,1,00-1A-2B-3C-4D-5F,00-00-00-00-00-00,port=443,"
            "winserip=10.0.0.9," + key::g_AccountProfile.server_certificate + ",");
  EXPECT_EQ(key::g_AccountProfile.server_certificate, test_support::CertificateLine(router->ServerCertificateFile()));
  EXPECT_TRUE(UserEditionAnswersTheRouter()) << router->LogText();
  ExpectNoSecretIn(run.All(), "the program's output");
  ExpectNoSecretIn(router->LogText(), "the router's log");
}

TEST_F(ProvisionProgramTest, AccessCodeOfTheReplyIsTheKeysDesKeyAndIsNeverShown) {
  StartRouter("admin admin Adm1nPass\ngroup Sales\nkey 0102030405060708 Xk3v9QpL2mN8rT5w Sales\n",
              "# the reply follows once the router's certificate is made\n");
  ASSERT_TRUE(router->ReloadScript(
      "loaduserconf raw version=2&status=0&grpname=Sales&accesscode=Xk3v9QpL2mN8rT5w&QSERVER_IP1=" + address +
      "&QSERVER_CERT=" + test_support::CertificateLine(router->ServerCertificateFile()) + "\\r\\n\n"));
  const ProgramRun run = Run(KeyArguments(), std::string(kPassword) + "\n" + kPin + "\n");
  ASSERT_EQ(run.status, 0) << run.All() << router->LogText();
  EXPECT_TRUE(UserEditionAnswersTheRouter()) << router->LogText();
  ExpectNoSecretIn(run.All(), "the program's output");
  ExpectNoSecretIn(router->LogText(), "the router's log");
  ExpectNoSecretIn(FilesLeft(), "the tools folder and the user's folders");
}

TEST_F(ProvisionProgramTest, GroupsListsTheRoutersGroupsForTheKeyInTheFirstReader) {
  StartRouter("admin admin Adm1nPass\ngroup Sales\ngroup softkey\ngroup Service\n");
  const ProgramRun run = Run({"groups", "--router", address, "--user", "admin", "--password-fd", "3"}, "Adm1nPass\n");
  EXPECT_EQ(run.status, 0) << run.All();
  EXPECT_EQ(run.out, "Sales\nService\n");
  EXPECT_NE(router->LogText().find(kSerial), std::string::npos) << router->LogText();
  ExpectNoSecretIn(run.All(), "the program's output");
}

struct ExitCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string secrets;
  int status;
  std::string told;  // part of what the program says
};

TEST_F(ProvisionProgramTest, FailuresEndWithTheirExitCodeAndMessage) {
  StartRouter("admin admin Adm1nPass\ngroup Sales\n");
  const std::string pin_line = std::string(kPassword) + "\n" + kPin + "\n";
  auto with = [&](std::vector<std::string> arguments, std::size_t at, const std::string& value) {
    arguments[at] = value;
    return arguments;
  };
  const std::vector<std::string> key = KeyArguments();
  const ExitCase cases[] = {
      {"unknown command", {"erase"}, "", 2, "unknown command"},
      {"password on the command line", {"groups", "--router", address, "--user", "admin", "--password", "x"}, "", 2,
       "unknown option: --password"},
      {"no password to read", {"groups", "--router", address, "--user", "admin", "--password-fd", "3"}, "", 3,
       "could not read the router password"},
      {"16-character user", with(key, 4, std::string(16, 'u')), pin_line, 3, "Username too long."},
      {"ampersand in password", key, "Adm1n&Pass\n8642\n", 3, "If router`s login password contains"},
      {"21-character host name", with(key, 10, std::string(21, 'h')), pin_line, 3, "Host Name too long."},
      {"MAC octet out of range", with(key, 12, "00-1a-2b-3c-4d-100"), pin_line, 3, "out of range [00~ff]"},
      {"WINS byte out of range", with(key, 16, "10.0.0.256"), pin_line, 3, "out of range [0~255]"},
      {"empty PIN", key, std::string(kPassword) + "\n\n", 3, "Please input PIN Code."},
      {"unknown group", with(key, 8, "Nobody"), pin_line, 5, "no group account \"Nobody\""},
      {"no key in the reader", with(key, 6, tokens.ReaderName(1)), pin_line, 6, "Fail to find USB key"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t log_before = router->LogText().size();
    const ProgramRun run = Run(c.arguments, c.secrets);
    EXPECT_EQ(run.status, c.status) << run.All();
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    ExpectNoSecretIn(run.All(), "the program's output");
    if (c.status == 2 || c.status == 3) {
      EXPECT_EQ(router->LogText().size(), log_before) << "a request was made: " << router->LogText();
    }
  }
  const ProgramRun chinese = Run({"groups", "--router", address, "--user", std::string(16, 'u'), "--language",
                                  "zh-TW", "--password-fd", "3"},
                                 "Adm1nPass\n");
  EXPECT_EQ(chinese.status, 3);
  EXPECT_NE(chinese.err.find("使用者登入名稱長度超過限制"), std::string::npos) << chinese.err;

  // A work folder that cannot be had: nothing is asked of the router.
  std::filesystem::remove_all(user_folders.runtime / "vexakey");
  std::filesystem::create_directories(user_folders.runtime);
  std::ofstream(user_folders.runtime / "vexakey") << "a file in the folder's place\n";
  const std::size_t log_before = router->LogText().size();
  const ProgramRun refused = Run(key, pin_line);
  EXPECT_EQ(refused.status, 7) << refused.All();
  EXPECT_NE(refused.err.find("cannot use the work folder " + (user_folders.runtime / "vexakey").string() +
                             ": it is not a folder"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(router->LogText().size(), log_before) << "a request was made: " << router->LogText();
}

TEST_F(ProvisionProgramTest, RouterThatNeverAnswersEndsWithExitCodeFour) {
  test_support::ScopedEnv quick{"VEXAKEY_TIME_SCALE", "0.02"};
  // Nothing listens on this address.
  const ProgramRun run = Run({"groups", "--router", address, "--user", "admin", "--password-fd", "3"}, "Adm1nPass\n");
  EXPECT_EQ(run.status, 4) << run.All();
  EXPECT_NE(run.err.find("Connection fail from program to router with HTTPS."), std::string::npos) << run.err;
  ExpectNoSecretIn(run.All(), "the program's output");
}

}  // namespace
}  // namespace vexakey::provision
