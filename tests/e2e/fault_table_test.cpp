// Faults at each step of a connection, in the whole system: the user edition's window
// against the router emulator as a program, getweb as the client starts it, and the
// simulated key. A row injects one fault at one step and states what the user should
// see; every row also asks that nothing crashed or hung, that no secret reached a log or
// file, that no reply or temporary file stayed in the work folder, that the tools folder
// was only read, and that the key's image is as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "e2e_fixture.h"
#include "e2e_window.h"
#include "file_facts.h"
#include "folder_mounts.h"
#include "private_mounts.h"
#include "scripted_message_boxes.h"
#include "setup_skip.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/host/host_state.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/key_messages.h"
#include "vexakey/texts/messages.h"
#include "vexakey/worker/worker_protocol.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using vexakey::texts::Triple;

// Far past every scaled time-out of a connect that tries each address and port: a row
// that has not ended by then hangs.
constexpr int kOutcomeMs = 90000;
constexpr int kStepMs = 30000;

enum class Fault {
  kKillRouter,            // SIGKILL of the router when `step` reaches it
  kKillGetweb,            // SIGKILL of the getweb fetching the response, once the key is in its file
  kNone,                  // the router's script alone is the fault
  kWorkFolderFull,        // the work folder a full file system
  kWorkFolderReadOnly,    // the work folder mounted read-only
  kToolsReadOnly,         // the tools folder mounted read-only: only read, it does no harm
  kHiveReadOnly,          // the settings folder mounted read-only
  kPullTokenInProfileRead,
  kPullTokenInAnswer,
  kPullTokenConnected,
};

enum class Outcome {
  kConnected,    // "VPN connection OK."
  kFailed,       // the line and box of `told`, the Connect caption back
  kLost,         // the echo declares the connection stopped
  kProgramEnds,  // the client ends (pulling the key ends the tunnel and the program);
                 // a connect under way fails with the line of `told`
};

struct FaultCase {
  const char* name;
  const char* script;  // the router's rules
  Fault fault;
  const char* step;    // the request the fault waits for, or "connected"
  Outcome outcome;
  const Triple* told;  // the failure's text (kFailed)
  const char* time_scale = "0.02";
};

std::string Pick(const Triple& text) { return std::string(vexakey::texts::Pick(text, vexakey::state::g_nLanguage)); }

// The processes running `program`.
std::vector<pid_t> ProcessesOf(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code error;
  const fs::path wanted = fs::weakly_canonical(program, error);
  for (auto it = fs::directory_iterator("/proc", error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_error;
    if (fs::read_symlink(it->path() / "exe", link_error) == wanted) found.push_back(std::stoi(name));
  }
  return found;
}

// The getweb whose open files below `folder` hold `text` (its reply as it arrives,
// named or not); -1 when none does.
pid_t GetwebHolding(const fs::path& getweb, const fs::path& folder, const std::string& text) {
  for (const pid_t pid : ProcessesOf(getweb)) {
    const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
    std::error_code error;
    for (auto it = fs::directory_iterator(fds, error); !error && it != fs::directory_iterator(); it.increment(error)) {
      std::error_code link_error;
      const std::string target = fs::read_symlink(it->path(), link_error).string();
      if (target.rfind(folder.string() + "/", 0) != 0) continue;
      if (test_support::FileText(it->path()).find(text) != std::string::npos) return pid;
    }
  }
  return -1;
}

// The names in a folder.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    names.insert(it->path().filename());
  }
  return names;
}


// Holds the key busy as another program would: the simulated token's transaction lock,
// taken on construction, let go on destruction.
class TokenHeld {
 public:
  explicit TokenHeld(const fs::path& image)
      : fd_(::open((image.string() + ".txn").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
  }
  ~TokenHeld() {
    if (held_) ::flock(fd_, LOCK_UN);
    if (fd_ >= 0) ::close(fd_);
  }
  TokenHeld(const TokenHeld&) = delete;
  TokenHeld& operator=(const TokenHeld&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// Waits without Qt events (for a thread of the test's own).
bool WaitQuietly(const std::function<bool()>& done, int timeout_ms) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class FaultTableTest : public EndToEndTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  FaultTableTest() { router_script = GetParam().script; }

  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
    const Fault fault = GetParam().fault;
    const bool mounting = fault == Fault::kWorkFolderFull || fault == Fault::kWorkFolderReadOnly ||
                          fault == Fault::kToolsReadOnly || fault == Fault::kHiveReadOnly;
    if (mounting && !PrivateMountsSkipReason().empty()) {
      return test_support::SkipForMissingSetup(PrivateMountsSkipReason());
    }
    dialog = StartWindow(vexakey::app::kUserEdition, base / "VexaKey", boxes, features.Parts(), [this] { ++ends; });
  }

  void TearDown() override {
    if (dialog) {
      // No worker may outlive its dialog.
      WaitUntil([&] { return WorkerDone(); }, kStepMs);
      EndWindow(dialog);
    }
    QDir::setCurrent(previous_dir);
    WaitUntil([&] { return ProcessesOf(Getweb()).empty(); }, kStepMs);
  }

  fs::path Tools() const { return base / "tools"; }
  fs::path Getweb() const { return Tools() / "getweb"; }
  // The work folder made ahead of the login, private as the client makes it, so that a
  // mount can stand in its place.
  std::string MakeWorkFolder() const {
    std::error_code error;
    fs::create_directories(WorkFolder(), error);
    for (const fs::path& folder : {WorkFolder().parent_path(), WorkFolder()}) {
      fs::permissions(folder, fs::perms::owner_all, error);
    }
    return error ? "cannot make the work folder: " + error.message() : "";
  }
  bool ActionEnabled() const { return dialog->Control(1025)->isEnabled(); }
  std::string Caption() const { return dialog->ControlText(1025); }
  // A connect has taken its first step: the action button became its Cancel button.
  bool Connecting() const { return Caption() == Pick(vexakey::texts::kCancelCaption); }
  // No worker runs: the action button is enabled, and not as a connect's Cancel button.
  bool WorkerDone() const { return ActionEnabled() && !Connecting(); }

  // The message list as one text, the lines of a long message joined again.
  std::string MessageList() const {
    const auto* list = qobject_cast<QListWidget*>(dialog->Control(1037));
    std::string text;
    for (int row = 0; row < list->count(); ++row) text += list->item(row)->text().toStdString() + "\n";
    std::string joined;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] != '\n' || (at + 1 < text.size() && text.compare(at + 1, 4, "----") == 0) ||
          (at >= 4 && text.compare(at - 4, 4, "----") == 0)) {
        joined += text[at];
      }
    }
    return joined;
  }
  bool Shows(const std::string& line) const { return MessageList().find(line) != std::string::npos; }
  bool Connected() const { return Shows("VPN connection OK."); }

  void Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog->Control(id));
    ASSERT_TRUE(button && button->isEnabled()) << id;
    button->click();
  }

  // Before the login: what must be in place when the client enters its folders.
  void PrepareFault() {
    std::string failure;
    switch (GetParam().fault) {
      case Fault::kWorkFolderFull:
        failure = MakeWorkFolder();
        if (failure.empty()) failure = mounts.Full(WorkFolder());
        break;
      case Fault::kWorkFolderReadOnly:
        failure = MakeWorkFolder();
        if (failure.empty()) failure = mounts.ReadOnly(WorkFolder());
        break;
      case Fault::kToolsReadOnly:
        failure = mounts.ReadOnly(Tools());
        break;
      case Fault::kHiveReadOnly:
        hive_before = FilesBelow(client_environment.registry_dir.path());
        failure = mounts.ReadOnly(client_environment.registry_dir.path());
        // The user asks for the automatic connect: the login then keeps the PIN sealed.
        qobject_cast<QCheckBox*>(dialog->Control(1094))->setChecked(true);
        break;
      default:
        break;
    }
    ASSERT_EQ(failure, "");
  }

  // After Connect was pressed: the fault at its step.
  void InjectFault() {
    const FaultCase& row = GetParam();
    const std::string step = row.step;
    switch (row.fault) {
      case Fault::kKillRouter:
        ASSERT_TRUE(WaitForStep(step)) << step << "\n" << MessageList() << router->LogText();
        router->Kill();
        break;
      case Fault::kKillGetweb: {
        pid_t getweb = -1;
        ASSERT_TRUE(WaitUntil([&] { return (getweb = GetwebHolding(Getweb(), WorkFolder(), "psk=")) > 0; }, kStepMs))
            << MessageList() << router->LogText();
        ::kill(getweb, SIGKILL);
        break;
      }
      case Fault::kPullTokenInProfileRead:
        // The read waits for the key held elsewhere; the key goes while it waits.
        ASSERT_TRUE(WaitUntil([&] { return Connecting(); }, kStepMs));
        WaitUntil([] { return false; }, 300);
        tokens.Remove(0);
        held.reset();
        break;
      case Fault::kPullTokenConnected:
        ASSERT_TRUE(WaitForStep(step)) << MessageList() << router->LogText();
        tokens.Remove(0);
        break;
      default:
        break;
    }
  }

  bool WaitForStep(const std::string& step) {
    if (step == "connected") return WaitUntil([&] { return Connected(); }, kOutcomeMs);
    return WaitUntil([&] { return Requests(step) >= 1; }, kOutcomeMs);
  }

  // The dialog answers the challenge on its own thread, so the key is held, and pulled,
  // from a thread of the test's: once the router has handed out the challenge, the
  // answer waits for the key, and the key goes.
  std::thread PullTokenInTheAnswer() {
    return std::thread([this] {
      const fs::path log = client_environment.user_folders.LogFile();
      const bool started = WaitQuietly(
          [&] { return test_support::FileText(log).find("Start connection and challenge") != std::string::npos; },
          kStepMs);
      TokenHeld hold(tokens.ImagePath("alice"));
      const bool challenged = started && WaitQuietly([&] { return Requests("start") >= 1; }, kStepMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the answer is asked for meanwhile
      tokens.Remove(0);
      puller_ok = started && challenged && hold.held();
    });
  }

  void ExpectOutcome() {
    const FaultCase& row = GetParam();
    switch (row.outcome) {
      case Outcome::kConnected:
        EXPECT_TRUE(WaitUntil([&] { return Connected(); }, kOutcomeMs)) << MessageList() << router->LogText();
        EXPECT_EQ(Caption(), Pick(vexakey::texts::kDisconnectCaption));
        break;
      case Outcome::kFailed: {
        const Triple& told = *row.told;
        EXPECT_TRUE(WaitUntil([&] { return !boxes.texts.empty() && WorkerDone(); }, kOutcomeMs))
            << MessageList() << router->LogText();
        EXPECT_EQ(boxes.texts, std::vector<std::string>{Pick(told)}) << MessageList();
        EXPECT_TRUE(Shows(std::string(told.en))) << MessageList();
        EXPECT_FALSE(Connected()) << MessageList();
        EXPECT_EQ(Caption(), Pick(vexakey::texts::kConnectCaption));
        break;
      }
      case Outcome::kLost:
        EXPECT_TRUE(WaitUntil([&] { return Shows("VPN connection is stopped!"); }, kOutcomeMs))
            << MessageList() << router->LogText();
        EXPECT_TRUE(WaitUntil([&] { return !boxes.texts.empty(); }, kStepMs));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{Pick(vexakey::connection::kVpnConnectionStopped)});
        EXPECT_EQ(Caption(), Pick(vexakey::texts::kConnectCaption));
        break;
      case Outcome::kProgramEnds:
        EXPECT_TRUE(WaitUntil([&] { return ends > 0; }, kOutcomeMs)) << MessageList() << router->LogText();
        // Whatever the connect was doing ends too, and never as a connection.
        EXPECT_TRUE(WaitUntil([&] { return WorkerDone(); }, kOutcomeMs)) << MessageList();
        EXPECT_EQ(ends, 1);
        if (row.fault == Fault::kPullTokenConnected) {
          // The key cannot answer the stop's challenge any more, but the router hears of it.
          EXPECT_EQ(Requests("stop"), 1) << router->LogText();
          EXPECT_TRUE(Shows("The USB key was pulled out")) << MessageList();
        }
        if (row.told) {
          EXPECT_FALSE(Connected()) << MessageList();
          EXPECT_TRUE(Shows(std::string(row.told->en))) << MessageList();
        }
        break;
    }
  }

  // No secret, not even most of the preshared key, in any file the system wrote: the
  // client's folders (its programs and libraries passed over), its settings and the
  // router's log (its configuration holds them by design).
  void ExpectNoSecretAnywhere() {
    const std::string most_of_the_psk = std::string(kPsk).substr(0, std::strlen(kPsk) - 3);
    std::map<std::string, std::string> files;
    for (const fs::path& root :
         {base, client_environment.registry_dir.path(), client_environment.user_folders.dir.path()}) {
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
           it.increment(error)) {
        const bool program = (test_support::FileMode(it->path()) & S_IXUSR) != 0 || it->path().extension() == ".so";
        if (it->is_regular_file() && !program) files[it->path().string()] = test_support::FileText(it->path());
      }
    }
    files["the router's log"] = router->LogText();
    files["the message list"] = MessageList();
    for (const auto& [where, text] : files) {
      for (const std::string& secret : {std::string(kUserPin), std::string(kRouterPassword), most_of_the_psk,
                                        std::string(kAccessCode)}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where;
      }
    }
  }

  // What the folders hold now that every getweb has ended: the tools folder what it held
  // before the connect, the work folder that and the two state replies the client keeps
  // for the next request to overwrite.
  void ExpectNothingLeftBehind(const std::set<std::string>& tools_before, const std::set<std::string>& work_before) {
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(Getweb()).empty(); }, kOutcomeMs)) << "getweb still runs";
    EXPECT_EQ(NamesIn(Tools()), tools_before) << "the tools folder changed";
    std::set<std::string> left = NamesIn(WorkFolder());
    for (const std::string& kept : work_before) left.erase(kept);
    for (const char* kept : {"getsysinfo.txt", "getconninfo.txt"}) left.erase(kept);
    EXPECT_EQ(left, std::set<std::string>{}) << "left in the work folder";
  }

  // The image as the login left it: the connect and its fault wrote nothing to the key.
  void ExpectKeyIntact() {
    EXPECT_EQ(tokens.ImageBytes("alice"), image_before) << "the key's image changed";
  }

  QString previous_dir = QDir::currentPath();
  test_support::ScopedEnv row_time_scale{"VEXAKEY_TIME_SCALE", GetParam().time_scale};
  client_test::ScriptedMessageBoxes boxes;
  vexakey::app::ClientFeatures features;
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog;
  std::atomic<int> ends{0};
  std::vector<std::uint8_t> image_before;
  std::map<std::string, std::string> hive_before;
  std::unique_ptr<TokenHeld> held;
  std::atomic<bool> puller_ok{false};
  FolderMounts mounts;
};

TEST_P(FaultTableTest, TheUserSeesTheOutcomeAndNothingIsLeftBehind) {
  const FaultCase& row = GetParam();
  PrepareFault();
  if (HasFatalFailure()) return;
  qobject_cast<QLineEdit*>(dialog->Control(1007))->setText(kUserPin);
  Click(1025);  // log in
  ASSERT_EQ(Caption(), Pick(vexakey::texts::kConnectCaption)) << (boxes.texts.empty() ? "" : boxes.texts.back());
  const std::set<std::string> tools_before = NamesIn(Tools());
  const std::set<std::string> work_before = NamesIn(WorkFolder());
  image_before = tokens.ImageBytes("alice");  // the login has had its say
  if (row.fault == Fault::kPullTokenInProfileRead) held = std::make_unique<TokenHeld>(tokens.ImagePath("alice"));
  std::thread puller;
  if (row.fault == Fault::kPullTokenInAnswer) puller = PullTokenInTheAnswer();
  Click(1025);  // connect
  InjectFault();
  ExpectOutcome();
  if (puller.joinable()) {
    puller.join();
    EXPECT_TRUE(puller_ok) << "the key was not pulled while the answer waited for it";
  }
  ExpectNoSecretAnywhere();
  ExpectNothingLeftBehind(tools_before, work_before);
  if (row.fault == Fault::kHiveReadOnly) {
    EXPECT_EQ(FilesBelow(client_environment.registry_dir.path()), hive_before);
  }
  ExpectKeyIntact();
}

const Triple* const kHttps = &vexakey::router::kHttpsConnectionFail;
const Triple* const kAccountData = &vexakey::router::kAccountDataFail;
const Triple* const kDriver = &vexakey::texts::kDriverMissing;
const Triple* const kVpnFailed = &vexakey::connection::kVpnConnectionFailed;
// The profile read checks the card before it reads: a key pulled while the read waits for
// it is not found.
const Triple* const kKeyGone = &vexakey::texts::kFindKeyFail;

// A start reply cut inside the challenge, and a response reply cut inside the key.
constexpr const char* kCutChallenge = "start raw status=0&version=2&challenge=4A7B\n";
constexpr const char* kCutKey =
    "response raw status=0&lanip=127.0.0.1&securesubnet=192.168.1.0/24&ike=3des-sha1-modp1024-28800"
    "&esp=3des-sha1-modp1024-3600&policy=1&psk=TunnelPs\n";

const FaultCase kFaults[] = {
    // The router gone: at each step, what follows ends in the HTTPS failure of the
    // start request, tried from every address and port; connected, the echo notices.
    {"RouterKilledInTheChallenge", "start hang 600\n", Fault::kKillRouter, "start", Outcome::kFailed, kHttps},
    {"RouterKilledInTheResponse", "response hang 600\n", Fault::kKillRouter, "response", Outcome::kFailed, kHttps},
    {"RouterKilledInTheStateQuery", "getconnstat hang 600\n", Fault::kKillRouter, "getconnstat", Outcome::kFailed,
     kHttps},
    {"RouterKilledWhileConnected", "", Fault::kKillRouter, "connected", Outcome::kLost, nullptr},
    // getweb killed with half the response (the key in it) written: the next challenge
    // connects, and the half reply is nowhere.
    {"GetwebKilledInTheResponse", "response:1 slow 30\n", Fault::kKillGetweb, "", Outcome::kConnected, nullptr,
     "0.05"},
    // Replies cut short.
    {"StartDropped", "start drop\n", Fault::kNone, "", Outcome::kFailed, kHttps},
    {"StartCutInTheChallenge", kCutChallenge, Fault::kNone, "", Outcome::kFailed, kAccountData},
    {"ResponseCutInTheKey", kCutKey, Fault::kNone, "", Outcome::kFailed, kAccountData},
    {"StateQueryCut", "getconnstat raw status=\n", Fault::kNone, "", Outcome::kFailed, kVpnFailed},
    // The client's folders.
    {"WorkFolderFull", "", Fault::kWorkFolderFull, "", Outcome::kFailed, kHttps},
    {"WorkFolderReadOnly", "", Fault::kWorkFolderReadOnly, "", Outcome::kFailed, kDriver},
    {"ToolsFolderReadOnly", "", Fault::kToolsReadOnly, "", Outcome::kConnected, nullptr},
    {"SettingsReadOnly", "", Fault::kHiveReadOnly, "", Outcome::kConnected, nullptr},
    // The key pulled: the program ends; a connect under way fails as well, the profile
    // unread, or the challenge answered without the key (refused three times).
    {"TokenPulledInTheProfileRead", "", Fault::kPullTokenInProfileRead, "", Outcome::kProgramEnds, kKeyGone},
    {"TokenPulledInTheChallengeAnswer", "start slow 10\n", Fault::kPullTokenInAnswer, "", Outcome::kProgramEnds,
     kAccountData, "0.05"},
    {"TokenPulledWhileConnected", "", Fault::kPullTokenConnected, "connected", Outcome::kProgramEnds, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace e2e
