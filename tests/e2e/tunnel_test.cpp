// A real tunnel: the user edition in the client namespace connects to the router
// emulator, whose own charon answers as the tunnel's far end, and the state query and the
// echoes reach the router's LAN side only through ESP; the router's firewall drops
// anything that comes in clear. Then the tunnel goes (by Disconnect, by the client's
// guard once the client is killed, or by ipseclose -c after a client killed together
// with its guard) and the LAN cannot be reached.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QThread>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "client_environment.h"
#include "e2e_window.h"
#include "e2e_world.h"
#include "file_facts.h"
#include "router_emulator_process.h"
#include "scripted_message_boxes.h"
#include "setup_skip.h"
#include "sim_tokens.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "tunnel_world.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/router_emulator/private_charon.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace e2e {
namespace {

constexpr int kConnectMs = 60000;
constexpr int kEchoMs = 30000;

std::string Hex(std::string_view text) {
  std::string hex;
  for (const char c : text) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  return hex;
}

// Waits, processing Qt events, until `done` holds; false after `timeout_ms`.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  constexpr int kStepMs = 20;
  for (int waited = 0; waited < timeout_ms && !done(); waited += kStepMs) {
    QCoreApplication::processEvents();
    QThread::msleep(kStepMs);
  }
  return done();
}

// Waits, processing Qt events, until `done` holds, by the clock: false once `limit` has
// passed since the call.
bool HoldsWithin(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  return true;
}

// Whether a "swanctl --list-sas" listing shows any SA (or anything else, such as an
// error: only an empty listing counts as none).
bool ListsAnySa(const std::string& listing) { return listing.find_first_not_of(" \t\r\n") != std::string::npos; }

// The running child of `parent` whose program is `program`; 0 when there is none.
pid_t ChildRunning(pid_t parent, const std::filesystem::path& program) {
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_error;
    if (std::filesystem::read_symlink(it->path() / "exe", link_error) != program) continue;
    // "pid (comm) state ppid ...": the program's name holds no blank or ')'.
    std::istringstream stat(test_support::ProcFileText(it->path() / "stat"));
    std::string pid, comm, state;
    pid_t ppid = 0;
    stat >> pid >> comm >> state >> ppid;
    if (ppid == parent && state != "Z") return static_cast<pid_t>(std::stol(pid));
  }
  return 0;
}

// Kills a process a program of the test started and waits until it has ended.
void KillAndAwait(pid_t pid) {
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  ASSERT_GE(handle, 0) << "process " << pid;
  ::kill(pid, SIGKILL);
  pollfd ended{handle, POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, 10000), 1);
  ::close(handle);
}

// The command line of any process that holds `secret`; "" when none does.
std::string CommandLineHolding(const std::string& secret) {
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string line = test_support::ProcFileText(it->path() / "cmdline");
    if (line.find(secret) != std::string::npos) return name + ": " + line;
  }
  return {};
}

// The files below `root` that hold `needle`. The programs and libraries of the base
// directory are passed over: the client writes none of them.
std::vector<std::string> FilesHolding(const std::filesystem::path& root, const std::string& needle) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const bool program = (test_support::FileMode(it->path()) & S_IXUSR) != 0 || it->path().extension() == ".so";
    if (it->is_regular_file() && !program && test_support::FileText(it->path()).find(needle) != std::string::npos) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

// The user edition's window in the client namespace, started in the base directory as
// the program would be; put back as it was found when it goes.
struct UserWindow {
  explicit UserWindow(const std::filesystem::path& base)
      : dialog(StartWindow(vexakey::app::kUserEdition, base / "VexaKey", boxes, features.Parts(), [] {})) {}
  ~UserWindow() {
    EndWindow(dialog);
    QDir::setCurrent(previous_dir);
  }
  void Click(int id) { ClickButton(*dialog, id); }

  const QString previous_dir = QDir::currentPath();
  client_test::ScriptedMessageBoxes boxes;
  vexakey::app::ClientFeatures features;
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog;
};

class TunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TunnelWorld::SkipReason().empty()) return test_support::SkipForMissingSetup(TunnelWorld::SkipReason());
    std::filesystem::copy(VEXAKEY_DIST_DIR, base, std::filesystem::copy_options::recursive);
    test_support::RouterEmulatorSetup setup;
    setup.config = RouterConfig() + "securesubnet " + kSecureSubnet + "\n" + router_proposals;
    setup.address = kRouterWan;
    setup.https_ports = "443,10443";
    setup.http_port = "80";
    setup.netns = TunnelWorld::RouterNamespace();
    setup.extra_arguments = {"--lan-address", kRouterLan, "--ipsec-responder", (dir.path() / "router-charon").string()};
    router = std::make_unique<test_support::RouterEmulatorProcess>(dir.path() / "router", setup);
    ASSERT_TRUE(router->Listening()) << router->LogText();
    router->TrustFromGetwebIn(base / "tools");
    std::string error;
    charon = vexakey::router_emulator::PrivateCharon::Start(dir.path() / "client-charon", "", error);
    ASSERT_TRUE(charon) << error;
    uri_env = std::make_unique<test_support::ScopedEnv>("VEXAKEY_VICI_URI", charon->Uri());
    conf_env = std::make_unique<test_support::ScopedEnv>("STRONGSWAN_CONF", charon->Conf().string());
    tokens.CreateFactoryFresh("alice", 2, kSerial);
    tokens.Insert("alice", 0);
    // As provisioning there would: the key carries the certificate the router presents.
    ASSERT_EQ(ProvisionKey(tokens.ReaderName(0), kRouterWan,
                           test_support::CertificateLine(router->ServerCertificateFile())),
              "");
  }

  std::string ClientLog() const { return test_support::FileText(client_environment.user_folders.LogFile()); }
  int Requests(const std::string& name) const { return CountRequests(router->LogText(), name); }
  std::string ClientSas() const {
    std::string listing;
    charon->Swanctl({"--list-sas"}, &listing);
    return listing;
  }
  std::string ClientConnections() const {
    std::string listing;
    charon->Swanctl({"--list-conns"}, &listing);
    return listing;
  }
  // The router's SAs, from the charon of its emulator.
  std::string RouterSas() const {
    const std::filesystem::path folder = dir.path() / "router-charon";
    std::string listing;
    vexakey::router_emulator::RunSwanctl(folder / "strongswan.conf",
                                {"--list-sas", "--uri", "unix://" + (folder / "charon.vici").string()}, &listing);
    return listing;
  }
  bool TunnelUp() const {
    const std::string sas = ClientSas();
    return sas.find("vexakey:") != std::string::npos && sas.find("INSTALLED") != std::string::npos;
  }
  // Whether the router's state service answers this namespace at all (any HTTP reply).
  static bool LanAnswers() {
    return vexakey::router_emulator::RunToEnd({"/usr/bin/curl", "-s", "-o", "/dev/null", "--max-time", "2",
                                      std::string("http://") + kRouterLan + "/usbConnectionInfo.htm"}) == 0;
  }
  // Every folder the client may write to, its base directory among them.
  std::vector<std::filesystem::path> ClientFolders() const {
    return {base, client_environment.registry_dir.path(), client_environment.user_folders.dir.path(), tunnel_dir};
  }
  // Only the connection file holds the key, written as the file writes it.
  void ExpectKeyOnlyInTheConnectionFile() {
    std::vector<std::string> hex;
    for (const std::filesystem::path& root : ClientFolders()) {
      EXPECT_EQ(FilesHolding(root, kPsk), std::vector<std::string>{}) << "the preshared key in clear";
      const std::vector<std::string> in_root = FilesHolding(root, Hex(kPsk));
      hex.insert(hex.end(), in_root.begin(), in_root.end());
    }
    EXPECT_EQ(hex, std::vector<std::string>{(tunnel_dir / "vexakey.conf").string()});
    EXPECT_EQ(test_support::FileMode(tunnel_dir / "vexakey.conf"), 0600u);
    EXPECT_EQ(test_support::FileMode(tunnel_dir), 0700u);
  }
  void ExpectNoSecretIn(const std::string& text, const std::string& where) {
    for (const char* secret : {kUserPin, kRouterPassword, kPsk, kAccessCode}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where;
    }
    EXPECT_EQ(text.find(Hex(kPsk)), std::string::npos) << "the key's hex in " << where;
  }
  // Connected, with an echo: what crossed, as the router's firewall counted it.
  void ExpectStateQueryAndEchoCrossedEsp(const std::map<std::string, long>& counters) {
    EXPECT_EQ(Requests("getconnstat"), 1) << router->LogText();
    EXPECT_GE(Requests("echo"), 1) << router->LogText();
    EXPECT_GT(counters.at("tunnel_in") + counters.at("tunnel_in_kernel"), 0);
    EXPECT_GT(counters.at("esp_in_udp"), 0);
    EXPECT_EQ(counters.at("clear_wan_to_lan"), 0) << "plaintext from the client reached the router's LAN side";
    EXPECT_EQ(counters.at("clear_wan_to_lan_forward"), 0);
  }
  // The tunnel is gone: the client's charon has nothing of it, its file is gone, and
  // what the client sends to the LAN now comes in clear and is dropped.
  void ExpectTunnelGoneAndLanUnreachable() {
    EXPECT_EQ(ClientSas().find("vexakey"), std::string::npos) << ClientSas();
    EXPECT_EQ(ClientConnections().find("vexakey"), std::string::npos) << ClientConnections();
    EXPECT_FALSE(std::filesystem::exists(tunnel_dir / "vexakey.conf"));
    const long dropped = TunnelWorld::Counters()["clear_wan_to_lan"];
    EXPECT_FALSE(LanAnswers());
    EXPECT_GT(TunnelWorld::Counters()["clear_wan_to_lan"], dropped);
  }

  std::string router_proposals;  // the router's "ike" and "esp" lines; its defaults when empty
  // What was seen of the built client started as the auto-connect entry starts it, by
  // the time it was connected and had sent an echo (or had given up).
  struct Connected {
    bool up = false;
    bool echoed = false;
    bool tunnel_up = false;
    bool router_sa = false;
    pid_t guard = 0;  // the client's tunnel guard, running then
    std::string key_on_a_command_line;
    std::map<std::string, long> counters;
  };
  Connected StartAutomaticClient(QProcess& client) {
    Connected seen;
    client.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    client.setWorkingDirectory(QString::fromStdString(base.string()));
    client.start(QString::fromStdString((base / "VexaKey").string()),
                 {"-A", QString::fromStdString(std::string("-P:") + kUserPin)});
    if (!client.waitForStarted()) return seen;
    const auto connected = [&] {
      if (seen.key_on_a_command_line.empty()) seen.key_on_a_command_line = CommandLineHolding(kPsk);
      return ClientLog().find("VPN connection OK.") != std::string::npos;
    };
    seen.up = WaitUntil(connected, kConnectMs);
    seen.echoed = seen.up && WaitUntil([&] { return Requests("echo") >= 1; }, kEchoMs);
    seen.counters = TunnelWorld::Counters();
    seen.tunnel_up = TunnelUp();
    seen.router_sa = ListsAnySa(RouterSas());
    seen.guard = ChildRunning(static_cast<pid_t>(client.processId()), base / "ipseclose");
    if (seen.up) ExpectKeyOnlyInTheConnectionFile();
    return seen;
  }
  void ExpectConnectedThroughEsp(const Connected& seen, QProcess& client) {
    ASSERT_TRUE(seen.up) << ClientLog() << router->LogText() << client.readAllStandardError().toStdString();
    EXPECT_TRUE(seen.echoed) << router->LogText();
    EXPECT_EQ(seen.key_on_a_command_line, "");
    EXPECT_TRUE(seen.tunnel_up) << ClientSas();
    ExpectStateQueryAndEchoCrossedEsp(seen.counters);
    EXPECT_NE(ClientLog().find("Set up VPN tunnel. (Local IP = 10.77.1.2)"), std::string::npos) << ClientLog();
  }

  test_support::TempDir dir;
  std::filesystem::path base = dir.path() / "base";
  std::filesystem::path tunnel_dir = dir.path() / "runtime" / "vexakey";
  ClientEnvironment client_environment;
  test_support::ScopedEnv swanctl_env{"VEXAKEY_SWANCTL", vexakey::router_emulator::SwanctlPath().string()};
  test_support::ScopedEnv tunnel_env{"VEXAKEY_TUNNEL_DIR", tunnel_dir.string()};
  test_support::ScopedEnv time_scale{"VEXAKEY_TIME_SCALE", "0.05"};
  test_support::SimTokens tokens{2};
  std::unique_ptr<test_support::RouterEmulatorProcess> router;
  std::unique_ptr<vexakey::router_emulator::PrivateCharon> charon;
  std::unique_ptr<test_support::ScopedEnv> uri_env, conf_env;
};

// A client killed together with its guard (a session ended by SIGKILL to all) leaves
// its tunnel; ipseclose -c, as the clean-up entry starts it at the next login, takes it
// away.
TEST_F(TunnelTest, AutomaticStartConnectsThroughEspAndIpsecloseRemovesTheLeftOver) {
  QProcess client;
  const Connected seen = StartAutomaticClient(client);
  if (seen.guard > 0) KillAndAwait(seen.guard);
  client.kill();
  client.waitForFinished();
  ExpectConnectedThroughEsp(seen, client);
  EXPECT_GT(seen.guard, 0) << "no tunnel guard ran beside the client";

  EXPECT_TRUE(TunnelUp()) << ClientSas();
  QProcess ipseclose;
  ipseclose.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  ipseclose.start(QString::fromStdString((base / "ipseclose").string()), {"-c"});
  ASSERT_TRUE(ipseclose.waitForFinished(30000));
  EXPECT_EQ(ipseclose.exitCode(), 0) << ipseclose.readAllStandardError().toStdString();
  ExpectTunnelGoneAndLanUnreachable();
  ExpectNoSecretIn(ClientLog(), "the client's log");
  ExpectNoSecretIn(router->LogText(), "the router's log");
  ExpectNoSecretIn(test_support::FileText(charon->Log()), "the client charon's log");
}

// A killed client does not leave its tunnel up: its guard takes it down at once, so that
// within 2 s neither charon holds an SA, the file with the key is gone and the router's
// LAN cannot be reached; the clean-up entry's Run value is emptied too.
TEST_F(TunnelTest, KilledClientsGuardTakesTheTunnelAwayWithinTwoSeconds) {
  QProcess client;
  const Connected seen = StartAutomaticClient(client);
  ASSERT_GT(seen.guard, 0) << "no tunnel guard ran beside the client";
  EXPECT_TRUE(seen.router_sa) << RouterSas();
  // Opened while the guard surely runs: its end shows however its new parent reaps it.
  const int guard_handle = static_cast<int>(::syscall(SYS_pidfd_open, seen.guard, 0));
  ASSERT_GE(guard_handle, 0);
  const auto killed = std::chrono::steady_clock::now();
  client.kill();
  client.waitForFinished();
  const bool gone = HoldsWithin(
      [&] {
        return !std::filesystem::exists(tunnel_dir / "vexakey.conf") && !ListsAnySa(ClientSas()) &&
               !ListsAnySa(RouterSas());
      },
      std::chrono::seconds(2));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  ExpectConnectedThroughEsp(seen, client);
  EXPECT_TRUE(gone) << took.count() << " ms after the kill\nclient: " << ClientSas() << "\nrouter: " << RouterSas();
  // The connection and its secret are unloaded last, then the guard ends.
  pollfd guard_end{guard_handle, POLLIN, 0};
  EXPECT_EQ(::poll(&guard_end, 1, 10000), 1) << "the guard went on after its clean-up";
  ::close(guard_handle);
  ExpectTunnelGoneAndLanUnreachable();
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue), "");
  ExpectNoSecretIn(ClientLog(), "the client's log");
}

// A logout's SIGTERM or a closed terminal's SIGHUP: the client takes the tunnel away at
// once, tells the router, and ends by itself.
struct TunnelEndSignal {
  int number;
  const char* name;
};

void PrintTo(const TunnelEndSignal& signal, std::ostream* out) { *out << signal.name; }

class TunnelEndSignalTest : public TunnelTest, public ::testing::WithParamInterface<TunnelEndSignal> {};

TEST_P(TunnelEndSignalTest, TheTunnelIsGoneWithinTwoSecondsAndTheRouterIsTold) {
  // The stop dialogue's waits are scaled: enough for getweb on a loaded machine.
  const test_support::ScopedEnv slower{"VEXAKEY_TIME_SCALE", "0.2"};
  QProcess client;
  const Connected seen = StartAutomaticClient(client);
  ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), GetParam().number), 0);
  const bool gone = HoldsWithin(
      [&] {
        return !std::filesystem::exists(tunnel_dir / "vexakey.conf") && !ListsAnySa(ClientSas()) &&
               !ListsAnySa(RouterSas());
      },
      std::chrono::seconds(2));
  const bool ended = client.waitForFinished(30000);
  if (!ended) client.kill();
  ExpectConnectedThroughEsp(seen, client);
  EXPECT_TRUE(gone) << "client: " << ClientSas() << "\nrouter: " << RouterSas();
  ASSERT_TRUE(ended) << ClientLog();
  EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_EQ(Requests("stopresponse"), 1) << router->LogText() << ClientLog();
  ExpectTunnelGoneAndLanUnreachable();
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue), "");
  ExpectNoSecretIn(ClientLog(), "the client's log");
}

INSTANTIATE_TEST_SUITE_P(Signals, TunnelEndSignalTest,
                         ::testing::Values(TunnelEndSignal{SIGTERM, "SIGTERM"}, TunnelEndSignal{SIGHUP, "SIGHUP"}),
                         [](const ::testing::TestParamInfo<TunnelEndSignal>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Without a strongSwan it may use, the client fails closed: it says what is missing and
// sends nothing to the router's LAN side, where only the tunnel may carry its credentials.
struct UnusableCharon {
  const char* name;
  std::function<void(TunnelTest&)> arrange;
  const char* box_start;
};

void PrintTo(const UnusableCharon& row, std::ostream* out) { *out << row.name; }

class TunnelFailsClosedTest : public TunnelTest, public ::testing::WithParamInterface<UnusableCharon> {
 public:
  void PointAtNoCharon() {
    uri_env = std::make_unique<test_support::ScopedEnv>("VEXAKEY_VICI_URI",
                                                        "unix://" + (dir.path() / "nowhere.vici").string());
  }
  void LoadAnotherConnection() {
    const std::filesystem::path file = dir.path() / "office.conf";
    std::ofstream(file) << "connections {\n  office {\n    remote_addrs = 10.99.99.99\n"
                           "    local { auth = psk }\n    remote { auth = psk }\n"
                           "    children { office { remote_ts = 10.99.0.0/16 } }\n  }\n}\n";
    ASSERT_EQ(charon->Swanctl({"--load-conns", "--file", file.string()}), 0);
  }
};

TEST_P(TunnelFailsClosedTest, NothingGoesToTheLanAndTheUserLearnsWhatIsMissing) {
  GetParam().arrange(*this);
  UserWindow window(base);
  qobject_cast<QLineEdit*>(window.dialog->Control(1007))->setText(kUserPin);
  window.Click(1025);  // log in
  window.Click(1025);  // connect
  const bool told = WaitUntil([&] { return !window.boxes.texts.empty(); }, kConnectMs);
  const auto counters = TunnelWorld::Counters();
  ASSERT_TRUE(told) << ClientLog() << router->LogText();
  EXPECT_EQ(window.boxes.texts.size(), 1u);
  EXPECT_EQ(window.boxes.texts.front().rfind(GetParam().box_start, 0), 0u) << window.boxes.texts.front();
  EXPECT_EQ(Requests("getconnstat"), 0) << router->LogText();
  EXPECT_EQ(counters.at("clear_wan_to_lan"), 0);
  EXPECT_EQ(counters.at("clear_wan_to_lan_forward"), 0);
  EXPECT_EQ(counters.at("tunnel_in") + counters.at("tunnel_in_kernel"), 0);
  EXPECT_EQ(ClientLog().find("VPN connection OK."), std::string::npos) << ClientLog();
  EXPECT_EQ(ClientSas().find("vexakey"), std::string::npos) << ClientSas();
  EXPECT_FALSE(std::filesystem::exists(tunnel_dir / "vexakey.conf"));
  // The connect's ending gives the Connect caption back right after the box.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return window.dialog->ControlText(1025) ==
               std::string(vexakey::texts::Pick(vexakey::texts::kConnectCaption, vexakey::state::g_nLanguage));
      },
      kConnectMs));
}

INSTANTIATE_TEST_SUITE_P(
    Strongswan, TunnelFailsClosedTest,
    ::testing::Values(
        UnusableCharon{"CharonNotRunning",
                       [](TunnelTest& test) { static_cast<TunnelFailsClosedTest&>(test).PointAtNoCharon(); },
                       "無法建立VPN通道：strongSwan的charon未執行"},
        UnusableCharon{"CharonHoldsOtherConnections",
                       [](TunnelTest& test) { static_cast<TunnelFailsClosedTest&>(test).LoadAnotherConnection(); },
                       "無法建立VPN通道：strongSwan的charon已載有其他連線"}),
    [](const ::testing::TestParamInfo<UnusableCharon>& param_info) { return std::string(param_info.param.name); });

TEST_F(TunnelTest, DisconnectInTheWindowTakesTheTunnelAway) {
  UserWindow window(base);
  EXPECT_EQ(vexakey::tunnel::g_szOsClass, "linux");
  qobject_cast<QLineEdit*>(window.dialog->Control(1007))->setText(kUserPin);
  window.Click(1025);  // log in
  window.Click(1025);  // connect
  const bool up = WaitUntil(
      [&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  const bool echoed = up && WaitUntil([&] { return Requests("echo") >= 1; }, kEchoMs);
  EXPECT_TRUE(up) << ClientLog() << router->LogText();
  EXPECT_TRUE(echoed) << router->LogText();
  EXPECT_TRUE(TunnelUp()) << ClientSas();
  ExpectStateQueryAndEchoCrossedEsp(TunnelWorld::Counters());
  if (up) ExpectKeyOnlyInTheConnectionFile();

  window.Click(1025);  // disconnect
  EXPECT_TRUE(WaitUntil(
      [&] { return ClientLog().find("Disconnect VPN OK.") != std::string::npos; }, kConnectMs))
      << ClientLog() << router->LogText();
  EXPECT_EQ(Requests("stopresponse"), 1) << ClientLog() << router->LogText();
  ExpectTunnelGoneAndLanUnreachable();
  EXPECT_TRUE(window.boxes.texts.empty()) << window.boxes.texts.front();
  ExpectNoSecretIn(ClientLog(), "the client's log");
}

// The client's charon stopped while the tunnel is up: the echoes through it fail, the
// sixth declares the connection stopped, and the tunnel's file, which holds the key,
// goes with it; nothing waits on the charon that is gone.
TEST_F(TunnelTest, CharonStoppedWhileConnectedEndsTheConnectionAsStopped) {
  UserWindow window(base);
  qobject_cast<QLineEdit*>(window.dialog->Control(1007))->setText(kUserPin);
  window.Click(1025);  // log in
  window.Click(1025);  // connect
  const bool up = WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  EXPECT_TRUE(up) << ClientLog() << router->LogText();
  if (up) {
    EXPECT_TRUE(TunnelUp()) << ClientSas();
    const long clear_before = TunnelWorld::Counters()["clear_wan_to_lan"];
    charon.reset();  // stopped, and waited for
    EXPECT_TRUE(WaitUntil(
        [&] {
          return ClientLog().find("VPN connection is stopped!") != std::string::npos && !window.boxes.texts.empty();
        },
        kConnectMs))
        << ClientLog();
    const std::string stopped(
        vexakey::texts::Pick(vexakey::connection::kVpnConnectionStopped, vexakey::state::g_nLanguage));
    EXPECT_EQ(window.boxes.texts, std::vector<std::string>{stopped});
    // The echoes carry the router's credentials: without the tunnel they are not sent.
    EXPECT_EQ(TunnelWorld::Counters()["clear_wan_to_lan"], clear_before);
    EXPECT_EQ(window.dialog->ControlText(1025), std::string(vexakey::texts::Pick(vexakey::texts::kConnectCaption,
                                                                         vexakey::state::g_nLanguage)));
    EXPECT_FALSE(std::filesystem::exists(tunnel_dir / "vexakey.conf")) << "the key stays in the tunnel's file";
    for (const std::filesystem::path& root : ClientFolders()) {
      EXPECT_EQ(FilesHolding(root, kPsk), std::vector<std::string>{});
      EXPECT_EQ(FilesHolding(root, Hex(kPsk)), std::vector<std::string>{});
    }
  }
  ExpectNoSecretIn(ClientLog(), "the client's log");
}

// The router's proposal texts, with their groups named as routers write them: the client
// and the router's charon agree on them, and the tunnel carries the state query.
struct ProposalCase {
  const char* name;
  const char* ike;
  const char* esp;
  const char* ike_sa;    // the client charon's IKE SA line
  const char* child_sa;  // the algorithms of its CHILD_SA, after "ESP:"
};

void PrintTo(const ProposalCase& c, std::ostream* out) { *out << c.ike << " " << c.esp; }

class TunnelProposalTest : public TunnelTest, public ::testing::WithParamInterface<ProposalCase> {
 protected:
  TunnelProposalTest() {
    router_proposals = std::string("ike ") + GetParam().ike + "\nesp " + GetParam().esp + "\n";
  }
};

TEST_P(TunnelProposalTest, ConnectsThroughEsp) {
  UserWindow window(base);
  qobject_cast<QLineEdit*>(window.dialog->Control(1007))->setText(kUserPin);
  window.Click(1025);  // log in
  window.Click(1025);  // connect
  const bool up = WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  ASSERT_TRUE(up) << ClientLog() << router->LogText();
  const std::string sas = ClientSas();
  EXPECT_TRUE(TunnelUp()) << sas;
  EXPECT_NE(sas.find(std::string("  ") + GetParam().ike_sa + "\n"), std::string::npos) << sas;
  EXPECT_NE(sas.find(std::string(", ESP:") + GetParam().child_sa + "\n"), std::string::npos) << sas;
  const auto counters = TunnelWorld::Counters();
  EXPECT_EQ(Requests("getconnstat"), 1) << router->LogText();
  EXPECT_GT(counters.at("tunnel_in") + counters.at("tunnel_in_kernel"), 0);
  EXPECT_EQ(counters.at("clear_wan_to_lan"), 0) << "plaintext from the client reached the router's LAN side";
}

const ProposalCase kProposals[] = {
    {"Modp2048", "aes256-sha256-modp2048-28800", "aes256-sha256-modp2048-3600",
     "AES_CBC-256/HMAC_SHA2_256_128/PRF_HMAC_SHA2_256/MODP_2048", "AES_CBC-256/HMAC_SHA2_256_128/MODP_2048"},
    {"Group14WithoutPfs", "aes128-sha1-group14-28800", "aes128-sha1-none-3600",
     "AES_CBC-128/HMAC_SHA1_96/PRF_HMAC_SHA1/MODP_2048", "AES_CBC-128/HMAC_SHA1_96"},
    {"Ecp256", "aes128-sha256-ecp256-28800", "aes128-sha256-group19-3600",
     "AES_CBC-128/HMAC_SHA2_256_128/PRF_HMAC_SHA2_256/ECP_256", "AES_CBC-128/HMAC_SHA2_256_128/ECP_256"},
    {"Curve25519", "aes256-sha512-curve25519-28800", "aes256-sha512-DH31-3600",
     "AES_CBC-256/HMAC_SHA2_512_256/PRF_HMAC_SHA2_512/CURVE_25519", "AES_CBC-256/HMAC_SHA2_512_256/CURVE_25519"},
};

INSTANTIATE_TEST_SUITE_P(Groups, TunnelProposalTest, ::testing::ValuesIn(kProposals),
                         [](const ::testing::TestParamInfo<ProposalCase>& param_info) {
                           return param_info.param.name;
                         });

// What the README tells a desktop user: charon run as a group of its own makes its VICI
// socket that group's (0770), so a member may drive charon and anyone else is refused.
TEST(CharonSocket, AGroupOfItsOwnLetsMembersInAndNoOneElse) {
  if (!TunnelWorld::SkipReason().empty()) return test_support::SkipForMissingSetup(TunnelWorld::SkipReason());
  const group* nogroup = ::getgrnam("nogroup");
  if (!nogroup || ::access("/usr/bin/setpriv", X_OK) != 0) {
    return test_support::SkipForMissingSetup("needs the group nogroup and setpriv");
  }
  test_support::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  std::string error;
  const auto charon = vexakey::router_emulator::PrivateCharon::Start(dir.path() / "charon", "", error, "nogroup");
  ASSERT_TRUE(charon) << error;
  const std::filesystem::path socket = dir.path() / "charon" / "charon.vici";
  struct stat status {};
  ASSERT_EQ(::stat(socket.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(status.st_gid, nogroup->gr_gid);
  EXPECT_EQ(status.st_mode & 0777, 0770u);
  // An unprivileged user (uid 65534) with and without the group.
  const std::string gid = std::to_string(nogroup->gr_gid);
  const auto as_user = [&](std::vector<std::string> groups, std::string* output) {
    std::vector<std::string> command{"/usr/bin/setpriv", "--reuid=65534", "--regid=65533"};
    command.insert(command.end(), groups.begin(), groups.end());
    command.insert(command.end(), {vexakey::router_emulator::SwanctlPath().string(), "--stats", "--uri", charon->Uri()});
    return vexakey::router_emulator::RunToEnd(command, charon->Conf(), output);
  };
  std::string member, stranger;
  EXPECT_EQ(as_user({"--groups=" + gid}, &member), 0) << member;
  EXPECT_NE(member.find("worker threads"), std::string::npos) << member;
  EXPECT_NE(as_user({"--clear-groups"}, &stranger), 0) << stranger;
  EXPECT_NE(stranger.find("Permission denied"), std::string::npos) << stranger;
}

}  // namespace
}  // namespace e2e
