/*
 * Sets up the world a connection worker runs in and records what it does there. The ConnectionTest
 * constructor fills a tools folder, the fake adapters and the client's global state; StartRouter
 * then adds a live emulator and points the profile at it. The workers share the key, tunnel and
 * state globals with the fixture, so each test starts by setting them again. PlayedGetwebTest
 * replaces the live router with canned replies that its launcher writes as files, and
 * StrongswanStandIn puts a scripted swanctl in the environment.
 */
#include "connection_fixture.h"

#include <chrono>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "challenge_answer.h"
#include "connection_state.h"
#include "setup_skip.h"
#include "vexakey/host/host_state.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {
namespace {

// The user, group, key serial and access code here must agree with UseProfile, kSerial and
// kAccessCode, or the emulator would know a different key from the one the client presents.
constexpr const char* kConfig =
    "admin admin Adm1nPass\n"
    "group Sales\n"
    "key 0011223344556677 Xk3v9QpL2mN8rT5w Sales\n"
    "psk TunnelPsk42\n";

}  // namespace

void RecordingDialog::DetailLine(std::string_view text, int colour) {
  lines.push_back("detail " + std::to_string(colour) + " " + std::string(text));
}

void RecordingDialog::ProgressLine(std::string_view text, int colour) {
  lines.push_back("progress " + std::to_string(colour) + " " + std::string(text));
}

// The text comes from the worker's global, so it is recorded as it stands at the moment of the
// call.
void RecordingDialog::MessageBox() { lines.push_back("box " + worker::g_szMsgBoxText.Get()); }

int RecordingDialog::EraseKey() {
  lines.push_back("erase");
  return 1;
}

// Reads the current challenge and leaves the answer in the global response, so the challenge must
// be in place before the call.
void RecordingDialog::AnswerChallenge() {
  lines.push_back("answer");
  key::g_szResponse = test_support::IndependentAnswer(kAccessCode, key::g_szChallenge);
}

void RecordingDialog::VpnResult(int connected) { lines.push_back("result " + std::to_string(connected)); }

void RecordingDialog::Post(int request, std::intptr_t argument) {
  lines.push_back("post " + std::to_string(request) + " " + std::to_string(argument));
}

bool RecordingDialog::Has(const std::string& line) const { return Count(line) > 0; }

int RecordingDialog::Count(const std::string& line) const {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> RecordingDialog::Details() const {
  std::vector<std::string> details;
  for (const std::string& line : lines) {
    // Nine characters are "detail ", a one-digit colour and a blank: "detail 0 Set up" gives "Set
    // up".
    if (line.rfind("detail ", 0) == 0) details.push_back(line.substr(9));
  }
  return details;
}

ConnectionTest::ConnectionTest()
    : host{.launcher = platform::SystemLauncher(),
           .adapters = adapters,
           .ipsec_requests = ipsec,
           .directory = tools_dir,
           .os_version = [] { return std::nullopt; },  // "other": no tool runs
           .read_profile = [] { return 1; },
           .resolve = tunnel::ResolveIpv4Address} {
  std::filesystem::create_directories(tools_dir);
  std::filesystem::copy_file(VEXAKEY_GETWEB_PROGRAM, tools_dir / "getweb");
  time_scale.emplace("VEXAKEY_TIME_SCALE", "0.05");
  state::g_bSoftKey = false;
  state::g_nLanguage = 0;
  state::SetCmdLine("VexaKey -A", true);
  tunnel::g_bIpsecApplied = false;
  ResetRetryState();
  UseLocalAddresses({"10.1.2.3"});
  UseProfile();
}

// The profile is a global that outlives the fixture; emptying it keeps a certificate or address
// from reaching the next test.
ConnectionTest::~ConnectionTest() { key::g_AccountProfile = {}; }

void ConnectionTest::StartRouter(const std::string& script, const std::string& https_ports) {
  if (::geteuid() != 0) return test_support::SkipForMissingSetup("the client's ports 443, 10443 and 80 need root");
  test_support::RouterEmulatorSetup setup;
  setup.config = std::string(kConfig) + router_config;
  setup.script = script;
  setup.https_ports = https_ports;
  setup.http_port = "80";
  router = std::make_unique<test_support::RouterEmulatorProcess>(dir.path() / "router", setup);
  ASSERT_TRUE(router->Listening()) << router->LogText();
  router->TrustFromGetwebIn(tools_dir);
  // The constructor's call came before there was a router and left the address slots empty; this
  // one fills the first with the emulator's address.
  UseProfile();
}

void ConnectionTest::UseProfile(std::vector<std::string> wan) {
  key::g_AccountProfile = {};
  key::g_AccountProfile.user_name = "admin";
  key::g_AccountProfile.password = "Adm1nPass";
  // An explicit list wins over the emulator. With neither, all slots stay empty, and addresses
  // past the fourth are dropped.
  if (wan.empty() && router) wan = {router->address()};
  for (std::size_t i = 0; i < wan.size() && i < 4; ++i) key::g_AccountProfile.router_address[i] = wan[i];
  key::g_AccountProfile.version = "2";
  key::g_AccountProfile.group_name = "Sales";
  key::g_AccountProfile.port = "443";
  key::g_szKeySerial = kSerial;
}

void ConnectionTest::UseLocalAddresses(const std::vector<std::string>& addresses) {
  std::vector<platform::AdapterEntry> entries;
  // Numbers the adapters from 1 in the last byte of the hardware address and from 0 in the name,
  // so the second address belongs to eth1 with a final byte of 2.
  std::uint8_t last = 1;
  for (const std::string& address : addresses) {
    entries.push_back({"eth" + std::to_string(last - 1), {0x02, 0, 0, 0, 0, last}, address, "10.1.2.1"});
    ++last;
  }
  adapters.SetAdapters(entries);
  adapters.SetDefaultRouteAddresses(addresses);
}

// Needs a started router, since the count is taken from its log. The blank before the name and the
// "#" after it make the match exact: "stop" does not count " stopresponse#1".
int ConnectionTest::Requests(const std::string& name) const {
  std::istringstream log(router->LogText());
  int count = 0;
  for (std::string line; std::getline(log, line);) {
    // "[time] <client> start#1 usbsn=..."
    if (line.find(" " + name + "#") != std::string::npos) ++count;
  }
  return count;
}

// Polls every 20 ms, at most 500 times, and returns a fresh count, which may be below or above
// `expected`; the caller must still compare it.
int ConnectionTest::RequestsArrived(const std::string& name, int expected) const {
  constexpr int kStepMs = 20, kLimitMs = 10000;
  for (int waited = 0; waited < kLimitMs && Requests(name) < expected; waited += kStepMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
  return Requests(name);
}

std::string ConnectionTest::DeadAddress() const {
  // Another address of the emulator's /8 with nothing listening: refused at once.
  std::string address = test_support::RandomLoopbackAddress();
  while (router && address == router->address()) address = test_support::RandomLoopbackAddress();
  return address;
}

StrongswanStandIn::StrongswanStandIn(const std::filesystem::path& folder, const std::string& cases,
                                     bool with_socket) {
  const std::filesystem::path program = folder / "swanctl";
  socket_path_ = folder / "charon.vici";
  // The temporary stream closes at the end of this statement, so the script is complete before
  // anything can run it. `cases` must end in a newline to keep "esac" on its own line.
  std::ofstream(program) << "#!/bin/sh\ncase \"$1\" in\n" << cases << "esac\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  if (with_socket) {
    socket_fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and the last byte is left out of the copy, so the path stays
    // terminated. The socket is bound but never listens: only its file is there to be found.
    std::strncpy(address.sun_path, socket_path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(socket_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << socket_path_;
  }
  swanctl_.emplace("VEXAKEY_SWANCTL", program.string());
  uri_.emplace("VEXAKEY_VICI_URI", "unix://" + socket_path_.string());
  tunnel_folder_.emplace("VEXAKEY_TUNNEL_DIR", (folder / "tunnel").string());
}

StrongswanStandIn::~StrongswanStandIn() {
  if (socket_fd_ < 0) return;
  ::close(socket_fd_);
  std::filesystem::remove(socket_path_);  // a later stand-in in the same folder binds it again
}

std::string PlayedRouter::ReplyTo(const std::string& reply_file) const {
  if (reply_file == "startvpn.txt") {
    return stolen ? "status=-11&version=2&action=clear\r\n" : "status=0&version=2&challenge=0123456789abcdef\r\n";
  }
  if (reply_file == "stopvpn.txt") return "status=0&version=2&challenge=0123456789abcdef\r\n";
  // The key goes in as a std::string, so a NUL or line end inside it reaches the reply file
  // unchanged.
  if (reply_file == "startvpn2.txt") {
    return "status=0&lanip=" + lan_ip + "&securesubnet=192.168.1.0/24&ike=3des-sha1-modp1024-28800&"
           "esp=3des-sha1-modp1024-3600&policy=1&psk=" + psk + "\r\n";
  }
  return "status=0&\r\n";  // state query, echo, stop response, stolen-key report
}

// The command must contain " -O "; four characters on, the name starts and runs to the next blank
// or the end. "getweb -O erase.txt -u 3" gives "erase.txt".
std::string GetwebReplyFile(const std::string& command) {
  const std::size_t at = command.find(" -O ") + 4;
  return command.substr(at, command.find(' ', at) - at);
}

PlayedGetwebTest::PlayedGetwebTest() {
  // The handler reads `played` at each start, so a test may change the replies between runs. Both
  // files are written before the start returns, and the log is replaced each time, so it names
  // just the latest reply.
  launcher.OnStart([this](const platform::FakeLauncher::Call& call) {
    if (!call.command_text.starts_with("getweb ")) return true;
    const std::string file = GetwebReplyFile(call.command_text);
    std::ofstream(call.working_dir / file, std::ios::binary) << played.ReplyTo(file);
    std::ofstream(call.working_dir / "getweb.log") << "`" << file << "' saved\n";
    return true;
  });
}

bool PlayedGetwebTest::Requested(std::string_view reply_file) const {
  for (const std::string& text : launcher.CommandTexts()) {
    // The prefix is checked first because GetwebReplyFile relies on an "-O" that other programs'
    // command lines need not have.
    if (text.starts_with("getweb ") && GetwebReplyFile(text) == reply_file) return true;
  }
  return false;
}

}  // namespace vexakey::connection
