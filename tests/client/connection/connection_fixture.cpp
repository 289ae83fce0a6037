#include "connection_fixture.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "challenge_answer.h"
#include "client/key/key_state.h"
#include "client/state/program_state.h"
#include "connection_state.h"
#include "host_state.h"
#include "ipsec_policy.h"
#include "platform/launcher.h"
#include "worker_protocol.h"

namespace vexakey::connection {
namespace {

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

void RecordingDialog::MessageBox() { lines.push_back("box " + g_szMsgBoxText.Get()); }

int RecordingDialog::EraseKey() {
  lines.push_back("erase");
  return 1;
}

void RecordingDialog::AnswerChallenge() {
  lines.push_back("answer");
  g_szResponse = test_support::IndependentAnswer(kAccessCode, g_szChallenge);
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
           .resolve = host::ResolveIpv4Address} {
  std::filesystem::create_directories(tools_dir);
  std::filesystem::copy_file(VEXAKEY_GETWEB_PROGRAM, tools_dir / "getweb");
  time_scale.emplace("VEXAKEY_TIME_SCALE", "0.05");
  client::g_bSoftKey = false;
  client::g_nLanguage = 0;
  client::SetCmdLine("VexaKey -A");
  host::g_bIpsecApplied = false;
  ResetRetryState();
  UseLocalAddresses({"10.1.2.3"});
  UseProfile();
}

ConnectionTest::~ConnectionTest() { g_AccountProfile = {}; }

void ConnectionTest::StartRouter(const std::string& script, const std::string& https_ports) {
  if (::geteuid() != 0) GTEST_SKIP() << "the client's ports 443, 10443 and 80 need root";
  test_support::RouterEmulatorSetup setup;
  setup.config = std::string(kConfig) + router_config;
  setup.script = script;
  setup.https_ports = https_ports;
  setup.http_port = "80";
  router = std::make_unique<test_support::RouterEmulatorProcess>(dir.path() / "router", setup);
  ASSERT_TRUE(router->Listening()) << router->LogText();
  router->TrustFromGetwebIn(tools_dir);
  UseProfile();
}

void ConnectionTest::UseProfile(std::vector<std::string> wan) {
  g_AccountProfile = {};
  g_AccountProfile.user_name = "admin";
  g_AccountProfile.password = "Adm1nPass";
  if (wan.empty() && router) wan = {router->address()};
  for (std::size_t i = 0; i < wan.size() && i < 4; ++i) g_AccountProfile.router_address[i] = wan[i];
  g_AccountProfile.version = "2";
  g_AccountProfile.group_name = "Sales";
  g_AccountProfile.port = "443";
  g_szKeySerial = kSerial;
}

void ConnectionTest::UseLocalAddresses(const std::vector<std::string>& addresses) {
  std::vector<platform::AdapterEntry> entries;
  std::uint8_t last = 1;
  for (const std::string& address : addresses) {
    entries.push_back({"eth" + std::to_string(last - 1), {0x02, 0, 0, 0, 0, last}, address, "10.1.2.1"});
    ++last;
  }
  adapters.SetAdapters(entries);
  adapters.SetDefaultRouteAddresses(addresses);
}

int ConnectionTest::Requests(const std::string& name) const {
  std::istringstream log(router->LogText());
  int count = 0;
  for (std::string line; std::getline(log, line);) {
    // "[time] <client> start#1 usbsn=..."
    if (line.find(" " + name + "#") != std::string::npos) ++count;
  }
  return count;
}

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

}  // namespace vexakey::connection
