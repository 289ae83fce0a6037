// The router dialogue end to end: the web request runner starts the real getweb, which
// talks HTTPS to the router emulator on a loopback address of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "challenge_answer.h"
#include "router_emulator_process.h"
#include "temp_dir.h"
#include "vexakey/platform/clock.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::router {
namespace {

constexpr const char* kSerial = "0011223344556677";
constexpr const char* kAccessCode = "Xk3v9QpL2mN8rT5w";
constexpr const char* kConfig =
    "admin admin Adm1nPass\n"
    "group Sales\n"
    "key 0011223344556677 Xk3v9QpL2mN8rT5w Sales\n"
    "psk TunnelPsk42\n";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GetwebEmulatorTest : public ::testing::Test {
 protected:
  GetwebEmulatorTest() {
    std::filesystem::create_directories(tools_dir);
    std::filesystem::create_directories(emulator_dir);
  }

  // Starts the emulator; with `trusted`, its CA goes beside getweb in the tools folder.
  void StartRouter(const std::string& script = "", bool trusted = true) {
    test_support::RouterEmulatorSetup setup;
    setup.config = kConfig;
    setup.script = script;
    // As root the state service listens on port 80, where the client looks for it.
    if (::geteuid() == 0) setup.http_port = "80";
    router = std::make_unique<test_support::RouterEmulatorProcess>(emulator_dir, setup);
    ASSERT_TRUE(router->Listening()) << router->LogText();
    // getweb looks for its trust file beside its own program, so it is copied, not linked.
    std::filesystem::copy_file(VEXAKEY_GETWEB_PROGRAM, tools_dir / "getweb");
    if (trusted) std::filesystem::copy_file(router->TrustFile(), tools_dir / "getweb-trust.pem");
  }

  WanEndpoint Wan() {
    port = std::to_string(router->https_ports().at(0));
    return {router->address(), port};
  }

  std::optional<GetwebCommand> StartCommand() {
    StartRequest start{{"admin", "Adm1nPass"}, Wan(), {"2", "Sales", kSerial}, "other", std::nullopt};
    const auto url = StartConnectionUrl(start);
    if (!url) return std::nullopt;
    return ComposeGetwebCommand(WebRequest::kStart, *url);
  }

  test_support::TempDir dir;
  std::filesystem::path tools_dir = dir.path() / "tools";
  std::filesystem::path emulator_dir = dir.path() / "router";
  // Pauses a fifth of their length: a 30-second wait still gives a slow sanitizer build
  // of getweb over five seconds to answer.
  test_support::ScopedEnv time_scale{"VEXAKEY_TIME_SCALE", "0.2"};
  std::unique_ptr<test_support::RouterEmulatorProcess> router;
  std::string port;
  WebRequestRunner runner{platform::SystemLauncher(), tools_dir};
};

TEST_F(GetwebEmulatorTest, ChallengeAndResponseOverHttps) {
  StartRouter();
  const auto start = StartCommand();
  ASSERT_TRUE(start);
  const RunResult started = runner.Run(*start, {1, 1, 30});
  ASSERT_TRUE(started.wait_succeeded) << router->LogText();
  ASSERT_TRUE(started.reply);
  const StartReply start_reply = InterpretStartReply(*started.reply, "2");
  ASSERT_EQ(start_reply.outcome, StartReplyOutcome::kChallenge) << *started.reply;
  EXPECT_FALSE(std::filesystem::exists(tools_dir / "getweb.log"));  // deleted after each request

  const std::string answer = test_support::IndependentAnswer(kAccessCode, start_reply.challenge);
  const auto response_url = ResponseUrl({{"admin", "Adm1nPass"}, Wan(), "Sales", kSerial, answer, "127.0.0.1"});
  ASSERT_TRUE(response_url);
  const RunResult answered = runner.Run(*ComposeGetwebCommand(WebRequest::kResponse, *response_url), {1, 1, 45});
  ASSERT_TRUE(answered.reply);
  const ResponseReply response = InterpretResponseReply(*answered.reply, 1);
  ASSERT_EQ(response.outcome, ResponseReplyOutcome::kAccepted) << router->LogText();
  EXPECT_EQ(response.psk, "TunnelPsk42");

  if (::geteuid() != 0) return;  // the state service needs port 80
  const auto state_url = ConnectionStateUrl({{"admin", "Adm1nPass"}, response.lan_ip, {"2", "Sales", kSerial}});
  ASSERT_TRUE(state_url);
  const RunResult state = runner.Run(*ComposeGetwebCommand(WebRequest::kConnectionState, *state_url, 1), {1, 1, 10});
  ASSERT_TRUE(state.reply);
  EXPECT_TRUE(ReportsTunnelUp(*state.reply));
}

// The real getweb, started as the runner starts it: the URL on its descriptor.
std::unique_ptr<platform::StartedProgram> StartGetweb(const GetwebCommand& command,
                                                      const std::filesystem::path& tools_dir) {
  return platform::SystemLauncher().StartWatched(command.text, tools_dir, {}, GetwebInput(command));
}

TEST_F(GetwebEmulatorTest, OnlyTheSavedLineOfTheAwaitedFileEndsTheWait) {
  StartRouter();
  const auto start = StartCommand();
  ASSERT_TRUE(start);
  const auto getweb = StartGetweb(*start, tools_dir);
  ASSERT_NE(getweb, nullptr);
  std::string log;
  for (int i = 0; i < 200 && (log = ReadText(tools_dir / "getweb.log")).find("saved") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(log.find("`startvpn.txt' saved"), std::string::npos) << log;
  // The line is there: the first poll ends the wait, before any pause (600 ms here).
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForGetweb("startvpn.txt", 1, 1, 30, tools_dir, getweb.get()), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
  EXPECT_EQ(getweb->ExitCode(), 0);
  EXPECT_EQ(WaitForGetweb("stopvpn.txt", 1, 1, 1, tools_dir, getweb.get()), 0);
  EXPECT_EQ(worker::g_szProgressText.Get(), "Connection fail from program to router with HTTPS.");
}

TEST_F(GetwebEmulatorTest, MissingGetwebIsToldOnlyOnTheLastTry) {
  StartRouter();
  std::filesystem::remove(tools_dir / "getweb");
  const auto start = StartCommand();
  ASSERT_TRUE(start);
  state::g_nLanguage = 0;
  EXPECT_FALSE(runner.Run(*start, {1, 3, 1}).wait_succeeded);
  EXPECT_EQ(worker::g_szMsgBoxText.Get(), "");
  EXPECT_EQ(worker::g_szProgressText.Get(), "");
  EXPECT_FALSE(runner.Run(*start, {3, 3, 1}).wait_succeeded);
  EXPECT_EQ(worker::g_szMsgBoxText.Get(), "The necessary driver or file didn't exist.");
  EXPECT_EQ(worker::g_szProgressText.Get(), "The necessary driver or file didn't exist.");
}

TEST_F(GetwebEmulatorTest, ThreadedWaitBeforeTheLastTryEndsWithResultOne) {
  StartRouter("echo hang 40\n");
  const auto echo_url = EchoUrl({{"admin", "Adm1nPass"}, router->address(), {"2", "Sales", kSerial}});
  ASSERT_TRUE(echo_url);
  const auto echo = ComposeGetwebCommand(WebRequest::kEcho, *echo_url);
  ASSERT_TRUE(echo);
  WaitRequest request;
  request.getweb = StartGetweb(*echo, tools_dir);
  ASSERT_NE(request.getweb, nullptr);
  request.SetReplyFile("getconninfo.txt");
  request.attempt = 1;
  request.last_attempt = 3;
  request.timeout_s = 2;
  request.directory = tools_dir;
  EXPECT_EQ(WaitForGetwebThread(&request), 1);
  EXPECT_EQ(request.result.load(), 1);
  EXPECT_FALSE(std::filesystem::exists(tools_dir / "getconninfo.txt"));  // no reply came
}

TEST_F(GetwebEmulatorTest, UnverifiableCertificateFailsTheRequest) {
  StartRouter("", false);
  const auto start = StartCommand();
  ASSERT_TRUE(start);
  const auto getweb = StartGetweb(*start, tools_dir);
  ASSERT_NE(getweb, nullptr);
  platform::Pause(1000);
  EXPECT_EQ(WaitForGetweb("startvpn.txt", 1, 1, 2, tools_dir, getweb.get()), 0);
  // getweb may still be on its way to the failure when the short wait gives up.
  std::string log;
  for (int i = 0; i < 100 && (log = ReadText(tools_dir / "getweb.log")).find("ERROR") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(log.find("certificate verification failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("Adm1nPass"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(tools_dir / "startvpn.txt"));
}

}  // namespace
}  // namespace vexakey::router
