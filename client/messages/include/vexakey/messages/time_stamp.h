// The stamp in front of every log record and every first display line: "[hh:mm:ss] ".
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vexakey::messages {

// A local time of day, 24-hour.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Where the stamp takes the time from; tests give a fixed one.
using TimeOfDayClock = std::function<TimeOfDay()>;

// The local time of day now; midnight when the system cannot say.
TimeOfDay LocalTimeOfDay();

inline constexpr std::size_t kTimeStampLength = 11;

// "[", the time as hh:mm:ss (two digits each), "] ". Always kTimeStampLength bytes:
// a field outside 0–99 is clamped to that range.
std::string TimeStamp(const TimeOfDay& time);

}  // namespace vexakey::messages
