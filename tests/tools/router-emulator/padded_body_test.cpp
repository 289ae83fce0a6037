// The oversized reply: the answer first, then filler lines that hold no field, read in
// pieces at any offset up to 4 GiB.
#include "vexakey/router_emulator/padded_body.h"

#include <gtest/gtest.h>

namespace vexakey::router_emulator {
namespace {

constexpr char kAnswer[] = "status=0&version=2&challenge=ABCDEFGH\r\n";
// Leaves out the terminating null that sizeof counts.
const std::size_t kAnswerSize = sizeof kAnswer - 1;

std::string ReadAll(const PaddedBody& body, std::size_t piece) {
  std::string whole, part;
  for (std::uint64_t offset = 0; offset < body.size(); offset += part.size()) {
    body.Read(offset, piece, part);
    // The offset moves by what was really read, so an empty part would repeat the same read
    // forever without this exit.
    if (part.empty()) break;
    whole += part;
  }
  return whole;
}

TEST(PaddedBody, AnswerThenWholeFillerLinesUpToTheSize) {
  // Three full filler lines and 10 bytes of a fourth: the body is cut at the exact size, so it
  // ends in "x" without a newline.
  const PaddedBody body(kAnswer, kAnswerSize + 3 * kFillerLineLength + 10);
  const std::string text = ReadAll(body, 1 << 16);
  ASSERT_EQ(text.size(), body.size());
  EXPECT_TRUE(text.starts_with(kAnswer));
  const std::string line = std::string(kFillerLineLength - 1, 'x') + "\n";
  EXPECT_EQ(text.substr(kAnswerSize), line + line + line + std::string(10, 'x'));
}

TEST(PaddedBody, PiecesOfAnySizeMakeTheSameBody) {
  const PaddedBody body(kAnswer, 1000);
  const std::string whole = ReadAll(body, 1000);
  ASSERT_EQ(whole.size(), 1000u);
  // Most of these don't divide 1000, so the last read is short: pieces of 7 leave 6 bytes, and 999
  // leaves 1.
  for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 999u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(ReadAll(body, piece), whole);
  }
}

// A requested size below the answer's length is raised to it, so no filler follows.
TEST(PaddedBody, SizeBelowTheAnswerKeepsTheAnswerWhole) {
  for (std::uint64_t size : {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{kAnswerSize}}) {
    SCOPED_TRACE(size);
    const PaddedBody body(kAnswer, size);
    EXPECT_EQ(body.size(), kAnswerSize);
    EXPECT_EQ(ReadAll(body, 16), kAnswer);
  }
}

// Offsets past 32 bits keep the filler's pattern, and the end is exact.
TEST(PaddedBody, ReadsNearTheEndOfFourGibibytes) {
  const std::uint64_t size = std::uint64_t{4} << 30;
  const PaddedBody body(kAnswer, size);
  std::string part;
  // Asks for 1000 bytes where 100 remain, so the read must stop at the end.
  body.Read(size - 100, 1000, part);
  ASSERT_EQ(part.size(), 100u);
  for (std::size_t i = 0; i < part.size(); ++i) {
    // The line pattern counts from the end of the answer, not from the start of the body.
    const std::uint64_t filler_position = size - 100 + i - kAnswerSize;
    EXPECT_EQ(part[i], filler_position % kFillerLineLength == kFillerLineLength - 1 ? '\n' : 'x') << i;
  }
  // part still holds the 100 bytes from before, so a read at the end has to clear it.
  body.Read(size, 10, part);
  EXPECT_TRUE(part.empty());
}

}  // namespace
}  // namespace vexakey::router_emulator