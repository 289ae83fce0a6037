// A real tunnel: the user edition in the client namespace connects to the router
// emulator, whose own charon answers as the tunnel's far end, and the state query and the
// echoes reach the router's LAN side only through ESP; the router's firewall drops
// anything that comes in clear. Then the tunnel goes (by Disconnect, or by ipseclose
// after a client that ended without removing it) and the LAN cannot be reached.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QThread>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <functional>
#include <iterator>

#include "file_facts.h"
#include "client/app/dialog_features.h"
#include "client/app/edition.h"
#include "client/app/vpn_client_dlg.h"
#include "client/state/program_state.h"
#include "client/texts/captions.h"
#include "connection_texts.h"
#include "e2e_window.h"
#include "client_environment.h"
#include "e2e_world.h"
#include "router_emulator_process.h"
#include "sim_tokens.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "private_charon.h"
#include "scripted_message_boxes.h"
#include "tunnel_world.h"
#include "worker_protocol.h"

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

// What a /proc file holds now; "" for a process that has just gone.
std::string ProcFileText(const std::filesystem::path& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// The command line of any process that holds `secret`; "" when none does.
std::string CommandLineHolding(const std::string& secret) {
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string line = ProcFileText(it->path() / "cmdline");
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
      : dialog(StartWindow(client::kUserEdition, base / "VexaKey", boxes, features.Parts(), [] {})) {}
  ~UserWindow() {
    EndWindow(dialog);
    QDir::setCurrent(previous_dir);
  }
  void Click(int id) { ClickButton(*dialog, id); }

  const QString previous_dir = QDir::currentPath();
  client_test::ScriptedMessageBoxes boxes;
  client::ClientFeatures features;
  std::unique_ptr<client::CVPNClientDlg> dialog;
};

class TunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TunnelWorld::SkipReason().empty()) GTEST_SKIP() << TunnelWorld::SkipReason();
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
    charon = router_emulator::PrivateCharon::Start(dir.path() / "client-charon", "", error);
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

  std::string ClientLog() const { return test_support::FileText(base / "tools" / "Vexakey.txt"); }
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
  bool TunnelUp() const {
    const std::string sas = ClientSas();
    return sas.find("vexakey:") != std::string::npos && sas.find("INSTALLED") != std::string::npos;
  }
  // Whether the router's state service answers this namespace at all (any HTTP reply).
  static bool LanAnswers() {
    return router_emulator::RunToEnd({"/usr/bin/curl", "-s", "-o", "/dev/null", "--max-time", "2",
                                      std::string("http://") + kRouterLan + "/usbConnectionInfo.htm"}) == 0;
  }
  // Only the connection file holds the key, written as the file writes it.
  void ExpectKeyOnlyInTheConnectionFile() {
    for (const std::filesystem::path& root : {base, client_environment.registry_dir.path(), tunnel_dir}) {
      EXPECT_EQ(FilesHolding(root, kPsk), std::vector<std::string>{}) << "the preshared key in clear";
    }
    std::vector<std::string> hex = FilesHolding(base, Hex(kPsk));
    const std::vector<std::string> in_tunnel_dir = FilesHolding(tunnel_dir, Hex(kPsk));
    hex.insert(hex.end(), in_tunnel_dir.begin(), in_tunnel_dir.end());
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
  test_support::TempDir dir;
  std::filesystem::path base = dir.path() / "base";
  std::filesystem::path tunnel_dir = dir.path() / "runtime" / "vexakey";
  ClientEnvironment client_environment;
  test_support::ScopedEnv swanctl_env{"VEXAKEY_SWANCTL", router_emulator::SwanctlPath().string()};
  test_support::ScopedEnv tunnel_env{"VEXAKEY_TUNNEL_DIR", tunnel_dir.string()};
  test_support::ScopedEnv time_scale{"VEXAKEY_TIME_SCALE", "0.05"};
  test_support::SimTokens tokens{2};
  std::unique_ptr<test_support::RouterEmulatorProcess> router;
  std::unique_ptr<router_emulator::PrivateCharon> charon;
  std::unique_ptr<test_support::ScopedEnv> uri_env, conf_env;
};

TEST_F(TunnelTest, AutomaticStartConnectsThroughEspAndIpsecloseRemovesTheLeftOver) {
  QProcess client;
  client.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  client.setWorkingDirectory(QString::fromStdString(base.string()));
  client.start(QString::fromStdString((base / "VexaKey").string()),
               {"-A", QString::fromStdString(std::string("-P:") + kUserPin)});
  ASSERT_TRUE(client.waitForStarted());
  std::string key_on_a_command_line;
  const auto connected = [&] {
    if (key_on_a_command_line.empty()) key_on_a_command_line = CommandLineHolding(kPsk);
    return ClientLog().find("VPN connection OK.") != std::string::npos;
  };
  const bool up = WaitUntil(connected, kConnectMs);
  const bool echoed = up && WaitUntil([&] { return Requests("echo") >= 1; }, kEchoMs);
  const auto counters = TunnelWorld::Counters();
  const bool tunnel_up = TunnelUp();
  if (up) ExpectKeyOnlyInTheConnectionFile();
  client.kill();  // a client that ends without taking its tunnel away
  client.waitForFinished();
  ASSERT_TRUE(up) << ClientLog() << router->LogText() << client.readAllStandardError().toStdString();
  EXPECT_TRUE(echoed) << router->LogText();
  EXPECT_EQ(key_on_a_command_line, "");
  EXPECT_TRUE(tunnel_up) << ClientSas();
  ExpectStateQueryAndEchoCrossedEsp(counters);
  EXPECT_NE(ClientLog().find("Set up VPN tunnel. (Local IP = 10.77.1.2)"), std::string::npos) << ClientLog();

  // The tunnel outlives the client; ipseclose -c, as the clean-up entry starts it, takes it away.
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

TEST_F(TunnelTest, DisconnectInTheWindowTakesTheTunnelAway) {
  UserWindow window(base);
  EXPECT_EQ(client::g_szOsClass, "linux");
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
  EXPECT_EQ(Requests("stopresponse"), 1);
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
    charon.reset();  // stopped, and waited for
    EXPECT_TRUE(WaitUntil(
        [&] {
          return ClientLog().find("VPN connection is stopped!") != std::string::npos && !window.boxes.texts.empty();
        },
        kConnectMs))
        << ClientLog();
    const std::string stopped(
        client::texts::Pick(vexakey::connection::kVpnConnectionStopped, client::g_nLanguage));
    EXPECT_EQ(window.boxes.texts, std::vector<std::string>{stopped});
    EXPECT_EQ(window.dialog->ControlText(1025), std::string(client::texts::Pick(client::texts::kConnectCaption,
                                                                         client::g_nLanguage)));
    EXPECT_FALSE(std::filesystem::exists(tunnel_dir / "vexakey.conf")) << "the key stays in the tunnel's file";
    for (const std::filesystem::path& root : {base, client_environment.registry_dir.path(), tunnel_dir}) {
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
  if (!TunnelWorld::SkipReason().empty()) GTEST_SKIP() << TunnelWorld::SkipReason();
  const group* nogroup = ::getgrnam("nogroup");
  if (!nogroup || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs the group nogroup and setpriv";
  test_support::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  std::string error;
  const auto charon = router_emulator::PrivateCharon::Start(dir.path() / "charon", "", error, "nogroup");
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
    command.insert(command.end(), {router_emulator::SwanctlPath().string(), "--stats", "--uri", charon->Uri()});
    return router_emulator::RunToEnd(command, charon->Conf(), output);
  };
  std::string member, stranger;
  EXPECT_EQ(as_user({"--groups=" + gid}, &member), 0) << member;
  EXPECT_NE(member.find("worker threads"), std::string::npos) << member;
  EXPECT_NE(as_user({"--clear-groups"}, &stranger), 0) << stranger;
  EXPECT_NE(stranger.find("Permission denied"), std::string::npos) << stranger;
}

}  // namespace
}  // namespace e2e
