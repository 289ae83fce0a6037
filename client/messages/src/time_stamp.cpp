/*
 * Reads the local time and formats a time of day as a stamp of constant width.
 */
#include "vexakey/messages/time_stamp.h"

#include <algorithm>
#include <ctime>

namespace vexakey::messages {
namespace {

void AppendTwoDigits(std::string& out, int value) {
  // Keeps the field at two digits: 7 gives "07", 120 gives "99" and -5 gives "00".
  const int clamped = std::clamp(value, 0, 99);
  out += static_cast<char>('0' + clamped / 10);
  out += static_cast<char>('0' + clamped % 10);
}

}  // namespace

TimeOfDay LocalTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so calls on several threads share no result buffer.
  if (localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::string TimeStamp(const TimeOfDay& time) {
  std::string stamp;
  stamp.reserve(kTimeStampLength);
  stamp += '[';
  AppendTwoDigits(stamp, time.hour);
  stamp += ':';
  AppendTwoDigits(stamp, time.minute);
  stamp += ':';
  AppendTwoDigits(stamp, time.second);
  stamp += "] ";
  return stamp;
}

}  // namespace vexakey::messages
