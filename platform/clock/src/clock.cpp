#include "vexakey/platform/clock.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "vexakey/platform/pause_seam.h"

namespace vexakey::platform {

namespace {

// Larger factors only come from typing mistakes; they would turn minutes into days.
constexpr double kMaxTimeScale = 1000.0;

std::atomic<PauseInterceptor> g_interceptor{nullptr};

// Scales and rounds to whole milliseconds, clamped to what an int holds.
long long ScaledLength(int milliseconds) {
  if (milliseconds <= 0) return 0;
  const double scaled = std::round(static_cast<double>(milliseconds) * TimeScale());
  constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
  const long long length = scaled >= kMax ? std::numeric_limits<int>::max() : static_cast<long long>(scaled);
  return length < 1 ? 1 : length;
}

}  // namespace

std::optional<double> ParseTimeScale(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (!std::isfinite(value) || value <= 0 || value > kMaxTimeScale) return std::nullopt;
  return value;
}

double TimeScale() {
  const char* text = std::getenv("VEXAKEY_TIME_SCALE");
  if (!text) return 1.0;
  return ParseTimeScale(text).value_or(1.0);
}

int ScaledMs(int milliseconds) { return static_cast<int>(ScaledLength(milliseconds)); }

void Pause(int milliseconds) {
  if (const PauseInterceptor interceptor = g_interceptor.load()) {
    interceptor(milliseconds);
    return;
  }
  const long long length = ScaledLength(milliseconds);
  if (length > 0) std::this_thread::sleep_for(std::chrono::milliseconds(length));
}

bool PauseUntil(int milliseconds, const std::function<bool(int remaining_ms)>& wait_for_event) {
  if (const PauseInterceptor interceptor = g_interceptor.load()) {
    interceptor(milliseconds);
    return wait_for_event(0);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ScaledLength(milliseconds));
  // The wait may come back before its time without the event (a program that could not
  // be watched): the rest of the pause is slept as usual.
  const auto left = [&end] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  };
  if (left() > 0 && wait_for_event(static_cast<int>(left()))) return true;
  if (left() > 0) std::this_thread::sleep_until(end);
  return false;
}

void SetPauseInterceptor(PauseInterceptor interceptor) { g_interceptor.store(interceptor); }

}  // namespace vexakey::platform