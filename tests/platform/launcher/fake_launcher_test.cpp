#include "vexakey/platform/fake_launcher.h"

#include <gtest/gtest.h>

namespace {

using vexakey::platform::FakeLauncher;

TEST(FakeLauncher, RecordsEveryCommandInOrder) {
  FakeLauncher launcher;
  vexakey::platform::Launcher& any = launcher;
  any.Start("arp -d");
  any.Capture("cmd /c sc query scardsvr");
  any.Start("getweb -t 1 -T 30 -o getweb.log -O startvpn.txt https://r/", "/base/tools");
  EXPECT_EQ(launcher.Calls(),
            (std::vector<FakeLauncher::Call>{
                {FakeLauncher::Kind::kStart, "arp -d", ""},
                {FakeLauncher::Kind::kCapture, "cmd /c sc query scardsvr", ""},
                {FakeLauncher::Kind::kStart, "getweb -t 1 -T 30 -o getweb.log -O startvpn.txt https://r/",
                 "/base/tools"},
            }));
  launcher.ClearCalls();
  EXPECT_TRUE(launcher.CommandTexts().empty());
}

TEST(FakeLauncher, RecordsTheExtraEnvironmentOfEachStart) {
  FakeLauncher launcher;
  const vexakey::platform::ExtraEnvironment pin = {{"VEXAKEY_ROUTER_CERT", "MIIB"}};
  launcher.Start("getweb -t 10 -T 20 -o getweb.log -O erase.txt https://r/", "/t", pin);
  vexakey::platform::StartAndGiveTime(launcher, "getweb -t 1 -T 30 -o getweb.log -O startvpn.txt https://r/", "/t", 0, pin);
  launcher.Capture("cmd /c route print", {}, "/t");
  EXPECT_EQ(launcher.Calls(),
            (std::vector<FakeLauncher::Call>{
                {FakeLauncher::Kind::kStart, "getweb -t 10 -T 20 -o getweb.log -O erase.txt https://r/", "/t", pin},
                {FakeLauncher::Kind::kStartWatched, "getweb -t 1 -T 30 -o getweb.log -O startvpn.txt https://r/", "/t",
                 pin},
                {FakeLauncher::Kind::kCapture, "cmd /c route print", "/t", {}},
            }));
  // A name the real launcher refuses starts nothing here either.
  EXPECT_FALSE(launcher.Start("getweb", "/t", {{"A=B", "x"}}));
}

TEST(FakeLauncher, RecordsTheDescriptorInputApartFromTheCommandText) {
  FakeLauncher launcher;
  const vexakey::platform::DescriptorInput url{3, "https://admin:S3cret@r/\n"};
  std::optional<vexakey::platform::DescriptorInput> seen;
  launcher.OnStart([&seen](const FakeLauncher::Call& call) {
    seen = call.input;
    return true;
  });
  const auto program = launcher.StartWatched("getweb -O startvpn.txt -u 3", "/t", {}, url);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(seen, url);  // the handler plays the program with it
  launcher.StartWatched("SetIPSec -w REG", "/t");
  EXPECT_EQ(launcher.Calls(), (std::vector<FakeLauncher::Call>{
                                  {FakeLauncher::Kind::kStartWatched, "getweb -O startvpn.txt -u 3", "/t", {}, url},
                                  {FakeLauncher::Kind::kStartWatched, "SetIPSec -w REG", "/t", {}, std::nullopt},
                              }));
  // What the real launcher cannot hand over starts nothing here either.
  EXPECT_EQ(launcher.StartWatched("getweb", "/t", {}, {2, "x"}), nullptr);
  EXPECT_EQ(launcher.StartWatched("getweb", "/t", {}, {3, std::string(vexakey::platform::kMaxInputBytes + 1, 'x')}), nullptr);
}

TEST(FakeLauncher, AnswersScriptedCapturesAndTreatsOthersAsMissing) {
  FakeLauncher launcher;
  launcher.AnswerCapture("cmd /c sc query scardsvr", "STATE : 4 RUNNING");
  const auto answered = launcher.Capture("cmd /c sc query scardsvr");
  EXPECT_TRUE(answered.started);
  EXPECT_EQ(answered.output, "STATE : 4 RUNNING");

  vexakey::platform::CaptureLimits limits;
  limits.max_bytes = 5;
  const auto cut = launcher.Capture("cmd /c sc query scardsvr", limits);
  EXPECT_EQ(cut.output, "STATE");
  EXPECT_TRUE(cut.truncated);

  const auto missing = launcher.Capture("cmd /c netsh firewall show state");
  EXPECT_FALSE(missing.started);
  EXPECT_TRUE(missing.output.empty());
}

TEST(FakeLauncher, ACaptureHandlerPlaysWhatNoScriptAnswers) {
  FakeLauncher launcher;
  launcher.AnswerCapture("swanctl --stats", "scripted");
  std::vector<std::string> played;
  launcher.OnCapture([&](const std::string& command_text) -> std::optional<std::string> {
    played.push_back(command_text);
    if (command_text.starts_with("swanctl")) return "loaded " + command_text.substr(8);
    return std::nullopt;
  });
  EXPECT_EQ(launcher.Capture("swanctl --stats").output, "scripted");
  const auto played_capture = launcher.Capture("swanctl --load-conns");
  EXPECT_TRUE(played_capture.started);
  EXPECT_EQ(played_capture.output, "loaded --load-conns");
  vexakey::platform::CaptureLimits limits;
  limits.max_bytes = 6;
  EXPECT_TRUE(launcher.Capture("swanctl --initiate", limits).truncated);
  EXPECT_FALSE(launcher.Capture("ipsec status").started);  // the handler knows no such program
  EXPECT_EQ(played, (std::vector<std::string>{"swanctl --load-conns", "swanctl --initiate", "ipsec status"}));
}

TEST(FakeLauncher, AStartHandlerPlaysTheProgram) {
  FakeLauncher launcher;
  std::vector<std::string> played;
  launcher.OnStart([&](const FakeLauncher::Call& call) {
    played.push_back(call.command_text);
    // The handler's result becomes the result of Start. It sees the refused command too, so both
    // texts end up in `played`.
    return !call.command_text.starts_with("getweb");
  });
  EXPECT_FALSE(launcher.Start("getweb -t 1"));
  EXPECT_TRUE(launcher.Start("arp -d"));
  EXPECT_EQ(played, (std::vector<std::string>{"getweb -t 1", "arp -d"}));
}

TEST(FakeLauncher, WatchedProgramsHaveExitedUnlessTold) {
  FakeLauncher launcher;
  const auto ended = launcher.StartWatched("SetIPSec -w REG -p To_Router -y", "/base/tools");
  ASSERT_NE(ended, nullptr);
  EXPECT_TRUE(ended->WaitForExit(0));
  EXPECT_EQ(ended->ExitCode(), 0);

  launcher.SetWatchedProgramsExit(false);
  const auto running = launcher.StartWatched("SetIPSec -w REG -p To_Router -o");
  ASSERT_NE(running, nullptr);
  EXPECT_FALSE(running->WaitForExit(200));
  EXPECT_EQ(running->ExitCode(), std::nullopt);

  launcher.OnStart([](const FakeLauncher::Call&) { return false; });
  EXPECT_EQ(launcher.StartWatched("missing"), nullptr);
  EXPECT_EQ(launcher.Calls(), (std::vector<FakeLauncher::Call>{
                                  {FakeLauncher::Kind::kStartWatched, "SetIPSec -w REG -p To_Router -y", "/base/tools"},
                                  {FakeLauncher::Kind::kStartWatched, "SetIPSec -w REG -p To_Router -o", ""},
                                  {FakeLauncher::Kind::kStartWatched, "missing", ""},
                              }));
}

TEST(FakeLauncher, WatchedProgramsEndWithTheExitCodeTheTestSets) {
  FakeLauncher launcher;
  launcher.SetWatchedExitCode(8);
  const auto failed = launcher.StartWatched("getweb -u 3", "/base/tools", {}, {3, "url\n"});
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->WaitForExit(0));
  EXPECT_EQ(failed->ExitCode(), 8);
  launcher.SetWatchedExitCode(0);
  EXPECT_EQ(launcher.StartWatched("getweb -u 3", "/base/tools", {}, {3, "url\n"})->ExitCode(), 0);
}

}  // namespace
