#include "platform/clock.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "platform/pause_seam.h"

namespace platform {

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

void SetPauseInterceptor(PauseInterceptor interceptor) { g_interceptor.store(interceptor); }

}  // namespace platform
