// The recorder's line for one run: arguments joined by tabs, escaped, the key hidden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "call_line.h"

namespace {

std::string Line(std::vector<const char*> arguments) {
  const std::unique_ptr<char, decltype(&std::free)> line(
      FormatCallLine(static_cast<int>(arguments.size()), arguments.data()), &std::free);
  return line ? std::string(line.get()) : "(no line)";
}

TEST(CallLine, JoinsTheArgumentsWithTabsAndEscapesWhatWouldBreakTheLine) {
  const struct {
    std::vector<const char*> arguments;
    const char* line;
  } cases[] = {
      {{"SetIPSec", "-w", "REG", "-p", "To_Router", "-y"}, "SetIPSec\t-w\tREG\t-p\tTo_Router\t-y\n"},
      {{"SetIPSec", "a\tb", "c\nd", "e\\f", ""}, "SetIPSec\ta\\tb\tc\\nd\te\\\\f\t\n"},
      {{"SetIPSec"}, "SetIPSec\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.arguments), c.line);
}

TEST(CallLine, HidesThePresharedKeyAfterA) {
  EXPECT_EQ(Line({"SetIPSec", "-1p", "-a", "P:u8Kp-3vQx!Lw27zR", "-w"}),
            "SetIPSec\t-1p\t-a\tP:[16 bytes hidden]\t-w\n");
  EXPECT_EQ(Line({"SetIPSec", "-a", "P:"}), "SetIPSec\t-a\tP:[0 bytes hidden]\n");
  // Only the argument after "-a", and only a "P:" one, is a key.
  EXPECT_EQ(Line({"SetIPSec", "-b", "P:open", "-a", "K:open"}), "SetIPSec\t-b\tP:open\t-a\tK:open\n");
  EXPECT_EQ(Line({"-a", "P:a\tb"}), "-a\tP:[3 bytes hidden]\n");
}

}  // namespace
