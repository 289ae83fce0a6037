// A message as display lines of the message list.
#include "vexakey/messages/display_lines.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexakey::messages {
namespace {

// The stamp has 11 characters, and 11 + 57 = 68, so a full first line is as wide as the full lines
// after it.
constexpr std::string_view kStamp = "[12:34:56] ";

// Neighbouring characters always differ, so a cut that is off by one changes the text as well as
// the length.
std::string Digits(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text.append(piece);
  return text;
}

const DisplayLine kSeparatorLine = {std::string(99, '-'), 0};

TEST(DisplayLines, KeepsTheStampAndTheWholeTextOnOneLine) {
  // The list box wraps a line to its width; the line itself is never cut, whatever its
  // length, in characters of one byte or of three.
  const std::string texts[] = {"", "1", Digits(56), Digits(57), Digits(200), Repeat("中", 58),
                               "\x80" + Digits(120) + "\x80\x80"};
  for (const std::string& text : texts) {
    const std::vector<DisplayLine> expected = {{std::string(kStamp) + text, Rgb(0, 0, 255)}, kSeparatorLine};
    EXPECT_EQ(DisplayLines(kStamp, text, MESSAGE_SUCCESS), expected) << text.size() << " bytes";
  }
}

TEST(DisplayLines, GivesEveryTextLineTheItemDataOfItsColourValue) {
  struct Case {
    int colourValue;
    std::vector<DisplayLine> expected;
  };
  const Case cases[] = {
      {0, {{"[12:34:56] Connecting", 0}, kSeparatorLine}},
      {1, {{"[12:34:56] Connecting", Rgb(0, 0, 255)}, kSeparatorLine}},
      {2, {{"[12:34:56] Connecting", Rgb(255, 0, 0)}, kSeparatorLine}},
      {5, {kSeparatorLine}},  // no text line, the separator still follows
      {-1, {kSeparatorLine}},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayLines(kStamp, "Connecting", c.colourValue), c.expected) << c.colourValue;
}

TEST(DisplayLines, SeparatorIs99DashesInTheSystemColours) {
  EXPECT_EQ(SeparatorText(), std::string(99, '-'));
  // The unknown value 5 is included because the separator has to close the result even when no
  // text line comes before it.
  for (int colour : {0, 1, 2, 5}) {
    for (std::size_t length : {0u, 57u, 200u}) {
      const std::vector<DisplayLine> lines = DisplayLines(kStamp, Digits(length), colour);
      EXPECT_EQ(lines.back(), kSeparatorLine) << "colour " << colour << ", length " << length;
    }
  }
}

}  // namespace
}  // namespace vexakey::messages
