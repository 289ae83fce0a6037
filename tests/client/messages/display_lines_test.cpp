// Splitting a message into display lines of the message list.
#include "client/messages/display_lines.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace client::messages {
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

TEST(DisplayLines, SplitsAfter57CharactersThenEvery68) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> lineLengths;  // text characters per line, stamp not counted
  };
  // A message of exactly 57 characters leaves an empty second line, while 125 = 57 + 68 ends
  // without an empty third one. Only the first cut leaves such a line behind; 126 gives 57, 68 and
  // 1.
  const Case cases[] = {
      {0, {0}},
      {1, {1}},
      {56, {56}},
      {57, {57, 0}},  // the rest is empty but still a line
      {58, {57, 1}},
      {125, {57, 68}},
      {126, {57, 68, 1}},
      {193, {57, 68, 68}},
      {200, {57, 68, 68, 7}},
  };
  for (const Case& c : cases) {
    const std::string text = Digits(c.length);
    const std::vector<DisplayLine> lines = DisplayLines(kStamp, text, MESSAGE_SUCCESS);
    // The one extra line is the separator.
    ASSERT_EQ(lines.size(), c.lineLengths.size() + 1) << "length " << c.length;

    std::vector<DisplayLine> expected;
    std::size_t pos = 0;
    for (std::size_t n : c.lineLengths) {
      // For length 57 the second piece starts at the end of the text with length 0, which substr
      // allows and returns as an empty string.
      expected.push_back({text.substr(pos, n), Rgb(0, 0, 255)});
      pos += n;
    }
    // The stamp is added after the cutting, because the listed lengths count message characters
    // only and just the first line carries it.
    expected.front().text.insert(0, kStamp);
    expected.push_back(kSeparatorLine);
    EXPECT_EQ(lines, expected) << "length " << c.length;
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

TEST(DisplayLines, CountsCharactersNotBytesAndNeverCutsOne) {
  // 58 three-byte characters: 57 on the first line, one on the second.
  const std::string text = Repeat("中", 58);
  // Each of these characters takes three bytes in UTF-8, so the first line holds 171 bytes of
  // text. Counting bytes would end it after 19 characters.
  const std::vector<DisplayLine> expected = {
      {std::string(kStamp) + Repeat("中", 57), 0}, {"中", 0}, kSeparatorLine};
  EXPECT_EQ(DisplayLines(kStamp, text, MESSAGE_ORDINARY), expected);
}

TEST(DisplayLines, KeepsStrayContinuationBytesWithoutLosingAny) {
  // 0x80 alone is no character of its own; whatever the bytes, none is lost or doubled.
  const std::string text = "\x80" + Digits(120) + "\x80\x80";
  const std::vector<DisplayLine> lines = DisplayLines(kStamp, text, MESSAGE_ORDINARY);
  std::string joined;
  // The bound leaves out the last line, the separator, which is not part of the message. Where the
  // stray bytes fall among the lines is left open; only the joined bytes are compared.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) joined += lines[i].text;
  EXPECT_EQ(joined, std::string(kStamp) + text);
}

}  // namespace
}  // namespace client::messages
