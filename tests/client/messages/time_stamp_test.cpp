// The "[hh:mm:ss] " stamp.
#include "vexakey/messages/time_stamp.h"

#include <string>

#include <gtest/gtest.h>

namespace vexakey::messages {
namespace {

TEST(TimeStamp, IsElevenBytesWithTwoDigitsPerField) {
  struct Case {
    TimeOfDay time;
    std::string expected;
  };
  const Case cases[] = {
      {{12, 34, 56}, "[12:34:56] "},
      {{0, 0, 0}, "[00:00:00] "},
      {{9, 5, 7}, "[09:05:07] "},
      {{23, 59, 59}, "[23:59:59] "},
      {{23, 59, 60}, "[23:59:60] "},  // a leap second, as the system may report it
      {{-1, 100, 7}, "[00:99:07] "},  // never more or fewer than two digits
  };
  for (const Case& c : cases) {
    const std::string stamp = TimeStamp(c.time);
    EXPECT_EQ(stamp, c.expected);
    EXPECT_EQ(stamp.size(), kTimeStampLength) << c.expected;
  }
}

TEST(LocalTimeOfDay, IsATimeOfDay) {
  const TimeOfDay now = LocalTimeOfDay();
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_GE(now.minute, 0);
  EXPECT_LE(now.minute, 59);
  EXPECT_GE(now.second, 0);
  EXPECT_LE(now.second, 60);
}

}  // namespace
}  // namespace vexakey::messages
