// The getweb runner: the waits' polling and texts, and one request from start to reply,
// with a fake launcher, files in a temporary directory and recorded pauses. A saved line
// counts only for a getweb run that ended with status 0, and a getweb that has ended
// ends the wait; the URL goes to getweb on its descriptor and never into the command text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "vexakey/platform/fake_launcher.h"
#include "vexakey/platform/pause_recorder.h"
#include "vexakey/platform/pause_seam.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"
#include "vexakey/worker/worker_protocol.h"

namespace {

using namespace vexakey::router;
namespace fs = std::filesystem;
using vexakey::texts::kDriverMissing;
using vexakey::texts::Pick;
using vexakey::worker::g_szMsgBoxText;
using vexakey::worker::g_szProgressText;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// Pauses return at once; the test may act at a given pause, as getweb would while the
// client waits. Goes through the same seam as vexakey::platform::PauseRecorder.
class ScriptedPauses {
 public:
  ScriptedPauses() {
    {
      const std::lock_guard lock(mutex_);
      pauses_.clear();
      action_ = nullptr;
    }
    vexakey::platform::SetPauseInterceptor(&Record);
  }
  ~ScriptedPauses() { vexakey::platform::SetPauseInterceptor(nullptr); }
  ScriptedPauses(const ScriptedPauses&) = delete;
  ScriptedPauses& operator=(const ScriptedPauses&) = delete;

  // `action` runs during the pause with this number (1 = the first).
  void At(std::size_t number, std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    action_number_ = number;
    action_ = std::move(action);
  }
  std::vector<int> Pauses() const {
    const std::lock_guard lock(mutex_);
    return pauses_;
  }

 private:
  static void Record(int milliseconds) {
    std::function<void()> action;
    {
      const std::lock_guard lock(mutex_);
      pauses_.push_back(milliseconds);
      if (pauses_.size() == action_number_) action = action_;
    }
    if (action) action();
  }
  static inline std::mutex mutex_;
  static inline std::vector<int> pauses_;
  static inline std::size_t action_number_ = 0;
  static inline std::function<void()> action_;
};

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vexakey::state::g_nLanguage = vexakey::texts::LANGUAGE_ENGLISH;
    g_szMsgBoxText.Set("stale");
    g_szProgressText.Set("stale");
  }
  fs::path Log() const { return dir_.path() / "getweb.log"; }
  // A getweb run as the fake launcher plays it: ended with `exit_code`, or still running.
  std::unique_ptr<vexakey::platform::StartedProgram> Getweb(std::optional<int> exit_code = 0) {
    launcher_.SetWatchedProgramsExit(exit_code.has_value());
    launcher_.SetWatchedExitCode(exit_code.value_or(0));
    return launcher_.StartWatched("getweb -u 3", dir_.path(), {}, {3, "https://u:p@10.0.0.1/x\n"});
  }

  test_support::TempDir dir_;
  vexakey::platform::FakeLauncher launcher_;
};

TEST_F(WaitTest, SavedLineAtTheSecondPollEndsTheWaitAtOnce) {
  ScriptedPauses pauses;
  const std::shared_ptr<vexakey::platform::StartedProgram> getweb = Getweb(std::nullopt);
  pauses.At(1, [&] {
    WriteFile(Log(), "connecting\n`startvpn.txt' saved [120/120]\n");
    launcher_.EndRunningPrograms(0);
  });
  EXPECT_EQ(WaitForGetweb("startvpn.txt", 1, 3, 30, dir_.path(), getweb.get()), 1);
  EXPECT_EQ(pauses.Pauses(), std::vector<int>{3000});
  EXPECT_EQ(g_szMsgBoxText.Get(), "");  // emptied first
  EXPECT_EQ(g_szProgressText.Get(), "");
}

TEST_F(WaitTest, AnotherFilesSavedLineDoesNotEndTheWait) {
  vexakey::platform::PauseRecorder pauses;
  WriteFile(Log(), "`startvpn2.txt' saved\n`stopvpn.txt' saved\n");
  EXPECT_EQ(WaitForGetweb("startvpn.txt", 1, 3, 30, dir_.path(), Getweb(std::nullopt).get()), 0);
  EXPECT_EQ(pauses.Pauses().size(), 9u);
}

// The saved line alone proves nothing: the server could have had it written (getweb once
// logged its reason phrase), or a getweb that then failed. Such a wait polls and fails as
// one whose log never showed the line, with the same polls and texts.
TEST_F(WaitTest, ASavedLineCountsOnlyForAGetwebThatEndedWithStatusZero) {
  const struct {
    const char* name;
    bool started;
    std::optional<int> exit_code;  // nothing: still running
    int result;
  } cases[] = {
      {"ended with status 0", true, 0, 1},
      {"ended with an HTTP refusal", true, 8, 0},
      {"ended with a certificate failure", true, 5, 0},
      {"ended by a signal", true, 128 + 15, 0},
      {"still running", true, std::nullopt, 0},
      {"never started", false, 0, 0},
  };
  WriteFile(Log(), "HTTP request sent, awaiting response... 404 `startvpn.txt' saved [120/120]\n"
                   "`getconninfo.txt' saved [12]\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool threaded : {false, true}) {
      SCOPED_TRACE(threaded ? "threaded" : "worker");
      vexakey::platform::PauseRecorder pauses;
      std::shared_ptr<vexakey::platform::StartedProgram> getweb = c.started ? Getweb(c.exit_code) : nullptr;
      int result = -1;
      if (threaded) {
        WaitRequest request;
        request.SetReplyFile("getconninfo.txt");
        request.attempt = 6;
        request.last_attempt = 6;
        request.timeout_s = 30;
        request.directory = dir_.path();
        request.getweb = getweb;
        result = WaitForGetwebThread(&request);
      } else {
        result = WaitForGetweb("startvpn.txt", 3, 3, 30, dir_.path(), getweb.get());
      }
      EXPECT_EQ(result, c.result);
      if (c.result == 1) {
        EXPECT_TRUE(pauses.Pauses().empty());
        EXPECT_EQ(g_szProgressText.Get(), "");
      } else {
        // A getweb that has ended will write nothing more: the wait ends at the first poll.
        const bool ended = c.started && c.exit_code.has_value();
        EXPECT_EQ(pauses.Pauses(), ended ? std::vector<int>{} : std::vector<int>(9, 3000));  // else ten polls
        EXPECT_EQ(g_szProgressText.Get(), threaded ? kDriverMissing.en : kHttpsConnectionFail.en);
      }
    }
  }
}

// How a wait ends without the saved line, per variant, try and log.
struct FailureCase {
  bool threaded;
  int attempt;
  int last_attempt;
  std::optional<std::string> log;  // nothing: no log at all
  int result;
  const vexakey::texts::Triple* text;  // nullptr: both texts empty
};

// The same outcome whether getweb is still running at the tenth poll or ended (with
// status 4, a network failure) before the first: only the waiting differs.
TEST_F(WaitTest, FailuresLeaveTheirTextsOnlyOnTheLastTry) {
  const FailureCase cases[] = {
      {false, 1, 3, std::nullopt, 0, nullptr},
      {false, 3, 3, std::nullopt, 0, &kDriverMissing},
      {false, 4, 3, std::nullopt, 0, &kDriverMissing},
      {false, 3, 3, "abcd", 0, &kHttpsConnectionFail},
      {false, 3, 3, "getweb: connection refused\n", 0, &kHttpsConnectionFail},
      {false, 2, 3, "abcd", 0, nullptr},
      {true, 6, 6, "abcd", 0, &kDriverMissing},
      {true, 6, 6, std::nullopt, 0, &kDriverMissing},
      {true, 6, 6, "getweb: connection refused\n", 0, &kDriverMissing},
      {true, 1, 6, std::nullopt, 1, nullptr},  // before the last try the thread reports done
      {true, 5, 6, "abcd", 1, nullptr},
  };
  for (const FailureCase& c : cases) {
    for (const std::optional<int> exit_code : {std::optional<int>(), std::optional<int>(4)}) {
      SCOPED_TRACE(testing::Message() << "threaded " << c.threaded << ", attempt " << c.attempt << " of "
                                      << c.last_attempt << ", log " << c.log.value_or("(none)") << ", getweb "
                                      << (exit_code ? "ended with 4" : "still running"));
      fs::remove(Log());
      if (c.log) WriteFile(Log(), *c.log);
      g_szMsgBoxText.Set("stale");
      vexakey::platform::PauseRecorder pauses;
      int result = -1;
      if (c.threaded) {
        WaitRequest request;
        request.SetReplyFile("getconninfo.txt");
        request.attempt = c.attempt;
        request.last_attempt = c.last_attempt;
        request.timeout_s = 30;
        request.directory = dir_.path();
        request.getweb = Getweb(exit_code);
        result = WaitForGetwebThread(&request);
        EXPECT_EQ(request.result.load(), result);
      } else {
        result = WaitForGetweb("startvpn.txt", c.attempt, c.last_attempt, 30, dir_.path(), Getweb(exit_code).get());
      }
      EXPECT_EQ(result, c.result);
      // Ten polls, nine pauses, while getweb runs; none once it has ended.
      EXPECT_EQ(pauses.Pauses(), exit_code ? std::vector<int>{} : std::vector<int>(9, 3000));
      EXPECT_EQ(g_szMsgBoxText.Get(), c.text ? std::string(c.text->en) : "");
      EXPECT_EQ(g_szProgressText.Get(), c.text ? std::string(c.text->en) : "");
    }
  }
}

// getweb ends while the client waits (a refused connection, an HTTP refusal, a stop): the
// pause in progress ends with it, and the wait at the next poll.
TEST_F(WaitTest, AGetwebThatEndsDuringTheWaitEndsItAtOnce) {
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "threaded" : "worker");
    WriteFile(Log(), "Connecting to 10.0.0.1:443 (try 1 of 1)...\n");
    ScriptedPauses pauses;
    const std::shared_ptr<vexakey::platform::StartedProgram> getweb = Getweb(std::nullopt);
    pauses.At(3, [&] { getweb->Stop(0); });
    int result = -1;
    if (threaded) {
      WaitRequest request;
      request.SetReplyFile("getconninfo.txt");
      request.attempt = 6;
      request.last_attempt = 6;
      request.timeout_s = 20;
      request.directory = dir_.path();
      request.getweb = getweb;
      result = WaitForGetwebThread(&request);
    } else {
      result = WaitForGetweb("startvpn.txt", 3, 3, 20, dir_.path(), getweb.get());
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pauses.Pauses(), (std::vector<int>{2000, 2000, 2000}));
    EXPECT_EQ(g_szProgressText.Get(), threaded ? kDriverMissing.en : kHttpsConnectionFail.en);
  }
}

TEST_F(WaitTest, TextsInTheLanguageOfTheVariant) {
  for (int language = 0; language < vexakey::texts::kLanguageCount; ++language) {
    vexakey::platform::PauseRecorder pauses;
    vexakey::state::g_nLanguage = language;
    EXPECT_EQ(WaitForGetweb("startvpn.txt", 3, 3, 30, dir_.path(), nullptr), 0);
    EXPECT_EQ(g_szMsgBoxText.Get(), Pick(kDriverMissing, language));
    EXPECT_EQ(g_szProgressText.Get(), kDriverMissing.en);

    // The thread takes its language from the record, not from the program's.
    vexakey::state::g_nLanguage = (language + 1) % vexakey::texts::kLanguageCount;
    WaitRequest request;
    request.SetReplyFile("getconninfo.txt");
    request.attempt = 6;
    request.last_attempt = 6;
    request.timeout_s = 30;
    request.language = language;
    request.directory = dir_.path();
    EXPECT_EQ(WaitForGetwebThread(&request), 0);
    EXPECT_EQ(g_szMsgBoxText.Get(), Pick(kDriverMissing, language));
  }
}

TEST_F(WaitTest, PauseBetweenPollsIsATenthOfTheTimeOut) {
  const std::pair<int, int> cases[] = {{30, 3000}, {20, 2000}, {45, 4500}, {10, 1000}};
  for (const auto& [timeout_s, pause_ms] : cases) {
    vexakey::platform::PauseRecorder pauses;
    WaitForGetweb("getsysinfo.txt", 2, 6, timeout_s, dir_.path(), Getweb(std::nullopt).get());
    EXPECT_EQ(pauses.Pauses(), std::vector<int>(9, pause_ms)) << timeout_s;
  }
}

// getweb still running at a poll, and ending while the wait pauses: its log and exit are
// read at once, not a tenth of the time-out later. Real pauses at a hundredth, so a
// pause that ran its whole length would still end the wait, failed, after nine of them.
TEST_F(WaitTest, AGetwebThatEndsDuringAPauseBetweenPollsEndsThatPause) {
  // Running until the wait first waits for it; it then writes the saved line and ends.
  class EndsWhenWaitedFor final : public vexakey::platform::StartedProgram {
   public:
    explicit EndsWhenWaitedFor(fs::path log) : log_(std::move(log)) {}
    bool WaitForExit(int timeout_ms) override {
      if (!ended_ && timeout_ms > 0) {
        WriteFile(log_, "`startvpn.txt' saved [60/60]\n");
        ended_ = true;
      }
      return ended_;
    }
    std::optional<int> ExitCode() override { return ended_ ? std::optional<int>(0) : std::nullopt; }
    bool Stop(int) override { return ended_; }

   private:
    fs::path log_;
    bool ended_ = false;
  };
  const test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.01");
  EndsWhenWaitedFor getweb(Log());
  EXPECT_EQ(WaitForGetweb("startvpn.txt", 3, 3, 30, dir_.path(), &getweb), 1);
  EXPECT_EQ(g_szProgressText.Get(), "");
}

TEST_F(WaitTest, EchoRecordOnItsOwnThread) {
  vexakey::platform::PauseRecorder pauses;
  g_EchoWait.Clear();
  g_EchoWait.SetReplyFile("getconninfo.txt");
  g_EchoWait.attempt = 2;
  g_EchoWait.last_attempt = 6;
  g_EchoWait.timeout_s = 30;
  g_EchoWait.directory = dir_.path();
  std::thread waiting(WaitForGetwebThread, &g_EchoWait);
  waiting.join();
  // The log never showed the line; before the last try the thread still reports done.
  EXPECT_EQ(g_EchoWait.result.load(), 1);
  g_EchoWait.Clear();
  EXPECT_EQ(g_EchoWait.result.load(), 0);
  EXPECT_EQ(g_EchoWait.reply_file, "");
}

TEST(WaitRequest, ReplyFileIsCutTo31Characters) {
  WaitRequest request;
  request.SetReplyFile(std::string(40, 'f'));
  EXPECT_EQ(request.reply_file, std::string(31, 'f'));
}

// getweb as the fake launcher plays it: writes the log line and the reply into the
// directory it was started in.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { vexakey::state::g_nLanguage = vexakey::texts::LANGUAGE_ENGLISH; }

  void PlayGetweb(std::string reply_file, std::string reply) {
    launcher_.OnStart([reply_file, reply](const vexakey::platform::FakeLauncher::Call& call) {
      WriteFile(call.working_dir / reply_file, reply);
      WriteFile(call.working_dir / "getweb.log", "`" + reply_file + "' saved\n");
      return true;
    });
  }
  GetwebCommand Command(WebRequest kind) {
    auto command = ComposeGetwebCommand(kind, kUrl);
    EXPECT_TRUE(command);
    return command.value_or(GetwebCommand{});
  }

  static constexpr const char* kUrl = "https://u:Pa55word@10.0.0.1:443/usbStartConnection.htm?version=2";

  test_support::TempDir dir_;
  vexakey::platform::FakeLauncher launcher_;
  WebRequestRunner runner_{launcher_, dir_.path()};
};

TEST_F(RunnerTest, StartPauseWaitDeleteLogReadReply) {
  vexakey::platform::PauseRecorder pauses;
  PlayGetweb("startvpn.txt", "version=2&status=0&challenge=0123456789abcdef\r\n");
  const GetwebCommand command = Command(WebRequest::kStart);
  const RunResult result = runner_.Run(command, {1, 3, 30});
  EXPECT_TRUE(result.wait_succeeded);
  EXPECT_EQ(result.reply, "version=2&status=0&challenge=0123456789abcdef\r\n");
  // Watched, so the 1000 ms pause can end as soon as getweb has; no pin, stated empty;
  // the URL on descriptor 3, as one line.
  const std::vector<vexakey::platform::FakeLauncher::Call> expected = {
      {vexakey::platform::FakeLauncher::Kind::kStartWatched, command.text, dir_.path(), {{"VEXAKEY_ROUTER_CERT", ""}},
       vexakey::platform::DescriptorInput{3, std::string(kUrl) + "\n"}}};
  EXPECT_EQ(launcher_.Calls(), expected);
  EXPECT_EQ(pauses.Pauses(), std::vector<int>{1000});
  EXPECT_FALSE(fs::exists(dir_.path() / "getweb.log"));
  EXPECT_TRUE(fs::exists(dir_.path() / "startvpn.txt"));  // deleting it is the caller's choice
}

TEST_F(RunnerTest, ReplyShorterThanFiveBytesIsNoReply) {
  vexakey::platform::PauseRecorder pauses;
  PlayGetweb("startvpn2.txt", "stat");
  const RunResult result = runner_.Run(Command(WebRequest::kResponse), {1, 3, 45});
  EXPECT_TRUE(result.wait_succeeded);
  EXPECT_FALSE(result.reply);
}

TEST_F(RunnerTest, ReplyLargerThanTheCapIsNotRead) {
  vexakey::platform::PauseRecorder pauses;
  PlayGetweb("getsysinfo.txt", std::string(kMaxReplySize + 1, 'x'));
  EXPECT_FALSE(runner_.Run(Command(WebRequest::kConnectionState), {1, 6, 10}).reply);
  PlayGetweb("getsysinfo.txt", "status=0&" + std::string(kMaxReplySize - 9, 'x'));
  const RunResult at_cap = runner_.Run(Command(WebRequest::kConnectionState), {1, 6, 10});
  ASSERT_TRUE(at_cap.reply);
  EXPECT_EQ(at_cap.reply->size(), kMaxReplySize);
}

TEST_F(RunnerTest, GetwebThatDoesNotStartFailsTheLastTryWithTheDriverMessage) {
  vexakey::platform::PauseRecorder pauses;
  launcher_.OnStart([](const vexakey::platform::FakeLauncher::Call&) { return false; });
  const RunResult result = runner_.Run(Command(WebRequest::kStop), {3, 3, 30});
  EXPECT_FALSE(result.wait_succeeded);
  EXPECT_FALSE(result.reply);
  EXPECT_EQ(g_szProgressText.Get(), kDriverMissing.en);
  std::vector<int> expected(10, 3000);
  expected.front() = 1000;
  EXPECT_EQ(pauses.Pauses(), expected);
}

TEST_F(RunnerTest, WaitThatFailsStillDeletesTheLogAndReadsNoReply) {
  vexakey::platform::PauseRecorder pauses;
  launcher_.OnStart([](const vexakey::platform::FakeLauncher::Call& call) {
    WriteFile(call.working_dir / "getweb.log", "getweb: timed out\n");
    WriteFile(call.working_dir / "stopvpn.txt", "version=2&status=0&challenge=old\n");
    return true;
  });
  const RunResult result = runner_.Run(Command(WebRequest::kStop), {1, 3, 30});
  EXPECT_FALSE(result.wait_succeeded);
  EXPECT_FALSE(result.reply);
  EXPECT_FALSE(result.certificate_refused);
  EXPECT_FALSE(fs::exists(dir_.path() / "getweb.log"));
}

// A getweb still running when its wait gives up is ended before the caller retries, so
// the request it carries cannot reach the router after the next one; a run that saved
// its reply, or already ended, is left alone.
TEST_F(RunnerTest, AGetwebGivenUpOnIsEndedBeforeTheCallerGoesOn) {
  vexakey::platform::PauseRecorder pauses;
  launcher_.SetWatchedProgramsExit(false);
  EXPECT_FALSE(runner_.Run(Command(WebRequest::kStopResponse), {1, 3, 2}).wait_succeeded);
  EXPECT_EQ(launcher_.StoppedPrograms(), 1);

  launcher_.SetWatchedProgramsExit(true);
  launcher_.SetWatchedExitCode(4);
  EXPECT_FALSE(runner_.Run(Command(WebRequest::kStopResponse), {2, 3, 2}).wait_succeeded);
  launcher_.SetWatchedExitCode(0);
  PlayGetweb("stopvpn2.txt", "status=0\r\n");
  EXPECT_TRUE(runner_.Run(Command(WebRequest::kStopResponse), {3, 3, 2}).wait_succeeded);
  EXPECT_EQ(launcher_.StoppedPrograms(), 1);
}

// getweb's exit status 6 is its word for HTTP 401: the router refused the user name or
// password. Any other end, or a reply saved, is no refused login.
TEST_F(RunnerTest, AGetwebThatEndedWithStatusSixTellsOfARefusedLogin) {
  const struct {
    std::optional<int> exit_code;  // nothing: still running when the wait gives up
    bool login_refused;
  } cases[] = {{6, true}, {4, false}, {5, false}, {8, false}, {std::nullopt, false}};
  launcher_.OnStart([](const vexakey::platform::FakeLauncher::Call& call) {
    WriteFile(call.working_dir / "getweb.log", "Connecting to 10.0.0.1:443 (try 1 of 1)...\nERROR: ...\n");
    return true;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_code ? std::to_string(*c.exit_code) : "running");
    vexakey::platform::PauseRecorder pauses;
    launcher_.SetWatchedProgramsExit(c.exit_code.has_value());
    launcher_.SetWatchedExitCode(c.exit_code.value_or(0));
    const RunResult result = runner_.Run(Command(WebRequest::kStart), {3, 3, 30});
    EXPECT_FALSE(result.wait_succeeded);
    EXPECT_EQ(result.login_refused, c.login_refused);
    EXPECT_EQ(g_szProgressText.Get(), kHttpsConnectionFail.en);  // the wait's own text is left as it is
  }
  launcher_.SetWatchedProgramsExit(true);
  launcher_.SetWatchedExitCode(0);
  PlayGetweb("startvpn.txt", "version=2&status=0&challenge=0123456789abcdef\r\n");
  EXPECT_FALSE(runner_.Run(Command(WebRequest::kStart), {1, 3, 30}).login_refused);
}

// A stop from elsewhere (a cancelled connect): the getweb waited for is ended and the
// wait with it; while stopped, no run starts and none is waited for; after a reset, runs
// go on as before.
TEST_F(RunnerTest, AStoppedRunnerEndsItsGetwebAndStartsNoMore) {
  GetwebStop stop;
  runner_.ObeyStop(stop);
  launcher_.SetWatchedProgramsExit(false);
  {
    ScriptedPauses pauses;
    pauses.At(3, [&] { stop.Stop(); });  // the second poll's pause
    EXPECT_FALSE(runner_.Run(Command(WebRequest::kStart), {1, 3, 30}).wait_succeeded);
    EXPECT_EQ(pauses.Pauses(), (std::vector<int>{1000, 3000, 3000}));
  }
  EXPECT_EQ(launcher_.StoppedPrograms(), 1);
  EXPECT_TRUE(stop.Stopped());
  {
    vexakey::platform::PauseRecorder pauses;
    EXPECT_FALSE(runner_.Run(Command(WebRequest::kStart), {2, 3, 30}).wait_succeeded);
    EXPECT_TRUE(pauses.Pauses().empty());
  }
  EXPECT_EQ(launcher_.Calls().size(), 1u);
  EXPECT_FALSE(fs::exists(dir_.path() / "getweb.log"));

  stop.Reset();
  vexakey::platform::PauseRecorder pauses;
  launcher_.SetWatchedProgramsExit(true);
  PlayGetweb("startvpn.txt", "version=2&status=0&challenge=0123456789abcdef\r\n");
  EXPECT_TRUE(runner_.Run(Command(WebRequest::kStart), {1, 3, 30}).wait_succeeded);
  EXPECT_EQ(launcher_.Calls().size(), 2u);
}

// A stop that comes while getweb is being started (after the runner looked, before it
// watches the run) ends that run as soon as it is watched.
TEST(GetwebStop, ARunWatchedAfterTheStopIsEndedAtOnce) {
  vexakey::platform::FakeLauncher launcher;
  launcher.SetWatchedProgramsExit(false);
  GetwebStop stop;
  EXPECT_TRUE(stop.Watch(launcher.StartWatched("getweb -u 3")));
  stop.Stop();
  EXPECT_EQ(launcher.StoppedPrograms(), 1);
  EXPECT_FALSE(stop.Watch(launcher.StartWatched("getweb -u 3")));
  EXPECT_EQ(launcher.StoppedPrograms(), 2);
  stop.Reset();
  EXPECT_FALSE(stop.Stopped());
  EXPECT_TRUE(stop.Watch(launcher.StartWatched("getweb -u 3")));
  EXPECT_EQ(launcher.StoppedPrograms(), 2);
}

TEST_F(RunnerTest, AWaitThatFailsOnARefusedCertificateSaysSo) {
  vexakey::platform::PauseRecorder pauses;
  launcher_.OnStart([](const vexakey::platform::FakeLauncher::Call& call) {
    WriteFile(call.working_dir / "getweb.log",
              "Connecting to 10.0.0.1:443 (try 1 of 1)...\nERROR: certificate verification failed: the server's "
              "certificate is not the one pinned by VEXAKEY_ROUTER_CERT\n");
    return true;
  });
  const RunResult result = runner_.Run(Command(WebRequest::kStart), {3, 3, 30});
  EXPECT_FALSE(result.wait_succeeded);
  EXPECT_TRUE(result.certificate_refused);
  EXPECT_EQ(g_szProgressText.Get(), kHttpsConnectionFail.en);  // the message stays the runner's
  EXPECT_FALSE(fs::exists(dir_.path() / "getweb.log"));
}

// Every getweb run states the pin, so one in the client's own environment never counts.
TEST_F(RunnerTest, EveryRunCarriesThePinnedCertificate) {
  vexakey::platform::PauseRecorder pauses;
  const vexakey::platform::ExtraEnvironment pinned = {{"VEXAKEY_ROUTER_CERT", "MIIBpinned"}};
  const vexakey::platform::ExtraEnvironment none = {{"VEXAKEY_ROUTER_CERT", ""}};
  PlayGetweb("startvpn.txt", "version=2&status=0&challenge=0123456789abcdef\r\n");
  runner_.PinRouterCertificate("MIIBpinned");
  runner_.Run(Command(WebRequest::kStart), {1, 3, 30});
  runner_.StartUnwaited(Command(WebRequest::kStolenKeyReport));
  runner_.StartAndGiveTime(Command(WebRequest::kEcho));
  runner_.PinRouterCertificate("");
  runner_.Run(Command(WebRequest::kStart), {1, 3, 30});
  const auto calls = launcher_.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].environment, pinned);
  EXPECT_EQ(calls[1].environment, pinned);
  EXPECT_EQ(calls[1].kind,
            vexakey::platform::FakeLauncher::Kind::kStartWatched);  // to hand the URL over; not waited for
  EXPECT_EQ(calls[2].environment, pinned);
  EXPECT_EQ(calls[3].environment, none);
}

// Every start of getweb: the password in the URL on its descriptor, none in the command
// text, which every user of the machine could read.
TEST_F(RunnerTest, ThePasswordTravelsOnTheDescriptorNeverInTheCommandText) {
  vexakey::platform::PauseRecorder pauses;
  PlayGetweb("startvpn.txt", "version=2&status=0&challenge=0123456789abcdef\r\n");
  runner_.Run(Command(WebRequest::kStart), {1, 3, 30});
  runner_.StartUnwaited(Command(WebRequest::kStolenKeyReport));
  runner_.StartAndGiveTime(Command(WebRequest::kEcho));
  const auto calls = launcher_.Calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const vexakey::platform::FakeLauncher::Call& call : calls) {
    EXPECT_EQ(call.command_text.find("Pa55word"), std::string::npos) << call.command_text;
    EXPECT_EQ(call.command_text.find("10.0.0.1"), std::string::npos) << call.command_text;
    EXPECT_TRUE(call.command_text.ends_with(" -u 3")) << call.command_text;
    ASSERT_TRUE(call.input) << call.command_text;
    EXPECT_EQ(call.input->fd, 3);
    EXPECT_EQ(call.input->data, std::string(kUrl) + "\n");
  }
}

// getweb once wrote the server's reason phrase into its log, which a server could make
// "`startvpn.txt' saved": a run that ended with a failure has saved nothing, whatever
// its log shows, and an old reply file is not read.
TEST_F(RunnerTest, ASavedLineOfAGetwebThatFailedIsNoReply) {
  vexakey::platform::PauseRecorder pauses;
  PlayGetweb("startvpn.txt", "version=2&status=0&challenge=planted\r\n");
  launcher_.SetWatchedExitCode(8);
  const RunResult result = runner_.Run(Command(WebRequest::kStart), {3, 3, 30});
  EXPECT_FALSE(result.wait_succeeded);
  EXPECT_FALSE(result.reply);
  EXPECT_EQ(g_szProgressText.Get(), kHttpsConnectionFail.en);
  EXPECT_EQ(pauses.Pauses(), std::vector<int>{1000});  // getweb had ended: no poll waits
  EXPECT_FALSE(fs::exists(dir_.path() / "getweb.log"));

  launcher_.SetWatchedExitCode(0);
  EXPECT_EQ(runner_.Run(Command(WebRequest::kStart), {3, 3, 30}).reply, "version=2&status=0&challenge=planted\r\n");
}

TEST_F(RunnerTest, StolenKeyReportIsNotWaitedFor) {
  vexakey::platform::PauseRecorder pauses;
  WriteFile(dir_.path() / "erase.txt", "from an earlier report");
  PlayGetweb("erase.txt", "status=0&");
  runner_.StartUnwaited(Command(WebRequest::kStolenKeyReport));
  EXPECT_EQ(launcher_.Calls().size(), 1u);
  EXPECT_TRUE(pauses.Pauses().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "getweb.log"));
  EXPECT_TRUE(fs::exists(dir_.path() / "erase.txt"));
}

// Without a directory, every file is relative to the current directory.
TEST_F(RunnerTest, DefaultDirectoryIsTheCurrentOne) {
  vexakey::platform::PauseRecorder pauses;
  const fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  WebRequestRunner here(launcher_);
  PlayGetweb("getconninfo.txt", "status=0&x\n");
  const RunResult result = here.Run(Command(WebRequest::kEcho), {1, 6, 30});
  fs::current_path(before);
  EXPECT_EQ(result.reply, "status=0&x\n");
  EXPECT_EQ(launcher_.Calls().at(0).working_dir, fs::path());
}

}  // namespace
