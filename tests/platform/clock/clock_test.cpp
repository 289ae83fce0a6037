#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "vexakey/platform/clock.h"
#include "vexakey/platform/pause_recorder.h"

namespace {

using vexakey::platform::Pause;
using vexakey::platform::ScaledMs;
using test_support::ScopedEnv;

// Takes a plain function pointer, so only lambdas without captures can be passed. The cast drops
// fractions: 50.9 ms counts as 50, which still satisfies a lower bound of 50.
long long ElapsedMs(void (*work)()) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(ParseTimeScale, TakesPositiveFactorsUpToOneThousand) {
  const struct {
    const char* text;
    double scale;
  } cases[] = {{"1", 1.0}, {"0.01", 0.01}, {"2.5", 2.5}, {"1e-3", 0.001}, {"1000", 1000.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(vexakey::platform::ParseTimeScale(c.text).has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*vexakey::platform::ParseTimeScale(c.text), c.scale) << c.text;
  }
}

TEST(ParseTimeScale, RefusesWhatIsNotAUsableFactor) {
  for (const char* text : {"", "0", "-1", "-0.5", "abc", "0.5x", " 0.5", "0.5 ", "nan", "inf", "1000.5", "1e400"}) {
    EXPECT_FALSE(vexakey::platform::ParseTimeScale(text).has_value()) << '"' << text << '"';
  }
}

TEST(TimeScale, IsOneWhenTheSettingIsUnusable) {
  for (const char* text : {"", "-3", "fast"}) {
    const ScopedEnv scale("VEXAKEY_TIME_SCALE", text);
    EXPECT_DOUBLE_EQ(vexakey::platform::TimeScale(), 1.0) << text;
  }
}

TEST(ScaledMs, ScalesThePeriodsOfTheClient) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.01");
  EXPECT_EQ(ScaledMs(5000), 50);
  EXPECT_EQ(ScaledMs(60000), 600);
  EXPECT_EQ(ScaledMs(2000), 20);
  EXPECT_EQ(ScaledMs(250), 3);  // 2.5 rounds up
}

TEST(ScaledMs, KeepsPositivePeriodsAtLeastOneMillisecond) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.001");
  // 200 x 0.001 is 0.2, which plain rounding would turn into 0.
  EXPECT_EQ(ScaledMs(200), 1);  // a 0 ms timer would spin
  EXPECT_EQ(ScaledMs(0), 0);
  EXPECT_EQ(ScaledMs(-20), 0);
}

TEST(ScaledMs, FollowsAChangedSettingAndStaysWithinAnInt) {
  {
    // The inner block ends the first setting before the second begins, so the same process sees
    // two factors in turn. A factor read once and kept would fail here.
    const ScopedEnv scale("VEXAKEY_TIME_SCALE", "2");
    EXPECT_EQ(ScaledMs(1500), 3000);
  }
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "1000");
  EXPECT_EQ(ScaledMs(INT_MAX), INT_MAX);
  // 3,000,000 x 1000 is 3,000,000,000, above the INT_MAX of 2,147,483,647, so the result is held
  // at that limit instead of wrapping.
  EXPECT_EQ(ScaledMs(3'000'000), INT_MAX);
}

TEST(Pause, SleepsTheScaledLength) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.01");
  const long long elapsed = ElapsedMs([] { Pause(5000); });
  EXPECT_GE(elapsed, 50);
  EXPECT_LT(elapsed, 2500);  // nowhere near the unscaled five seconds
}

TEST(Pause, ReturnsAtOnceForZeroAndNegativeLengths) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "1");
  EXPECT_LT(ElapsedMs([] {
              Pause(0);
              Pause(-1);
              // INT_MIN has no positive counterpart in an int, so code that negated the length
              // would overflow here.
              Pause(INT_MIN);
            }),
            1000);
}

TEST(PauseUntil, EndsWhenTheEventHappens) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "1");
  int offered = -1;
  // Were the event not to end it, this pause would outlast the test's time limit.
  EXPECT_TRUE(vexakey::platform::PauseUntil(3'600'000, [&](int remaining_ms) {
    offered = remaining_ms;
    return true;
  }));
  EXPECT_GT(offered, 0);
  EXPECT_LE(offered, 3'600'000);
}

TEST(PauseUntil, LastsTheScaledLengthWithoutTheEvent) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.01");
  std::vector<int> offered;
  const auto start = std::chrono::steady_clock::now();
  // The wait gives up at once, as one for a program that cannot be watched does.
  const bool ended = vexakey::platform::PauseUntil(5000, [&](int remaining_ms) {
    offered.push_back(remaining_ms);
    return false;
  });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(ended);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_LE(offered[0], 50);
  EXPECT_GE(took, std::chrono::milliseconds(50));
  EXPECT_FALSE(vexakey::platform::PauseUntil(0, [](int) { return true; }));  // nothing to wait for
}

TEST(PauseUntil, IsRecordedAsAPauseAndOnlyPollsTheEvent) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "1");
  const vexakey::platform::PauseRecorder recorder;
  std::vector<int> offered;
  EXPECT_TRUE(vexakey::platform::PauseUntil(200, [&](int remaining_ms) {
    offered.push_back(remaining_ms);
    return true;
  }));
  EXPECT_FALSE(vexakey::platform::PauseUntil(200, [&](int remaining_ms) {
    offered.push_back(remaining_ms);
    return false;
  }));
  Pause(500);
  EXPECT_EQ(recorder.Pauses(), (std::vector<int>{200, 200, 500}));
  EXPECT_EQ(offered, (std::vector<int>{0, 0}));
}

TEST(PauseRecorder, RecordsAskedLengthsOnEveryThreadWithoutSleeping) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "1");
  const vexakey::platform::PauseRecorder recorder;
  const long long elapsed = ElapsedMs([] {
    Pause(60000);
    std::thread([] { Pause(3000); }).join();
  });
  EXPECT_LT(elapsed, 1000);
  EXPECT_EQ(recorder.Pauses(), (std::vector<int>{60000, 3000}));
  EXPECT_EQ(recorder.TotalMs(), 63000);
}

TEST(PauseRecorder, StartsEmptyAndStopsRecordingWhenGone) {
  const ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.001");
  {
    const vexakey::platform::PauseRecorder first;
    Pause(100);
  }
  Pause(1000);  // after the recorder: a real (scaled) pause
  const vexakey::platform::PauseRecorder second;
  EXPECT_TRUE(second.Pauses().empty());
}

}  // namespace
