// Hex and base64: the exact texts written and every text refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vexakey/base/base64.h"
#include "vexakey/base/hex.h"

namespace {

using vexakey::base::HexCase;
using Bytes = std::vector<std::uint8_t>;

TEST(HexTest, WritesEachCaseWithAnOptionalSeparator) {
  struct Case {
    Bytes bytes;
    HexCase letters;
    std::string separator, text;
  };
  const Case cases[] = {
      {{}, HexCase::kUpper, " ", ""},
      {{0x00, 0x9f, 0xa0, 0xff}, HexCase::kLower, "", "009fa0ff"},
      {{0x00, 0x9f, 0xa0, 0xff}, HexCase::kUpper, "", "009FA0FF"},
      {{0x3b, 0x9e}, HexCase::kUpper, " ", "3B 9E"},
      {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, HexCase::kUpper, "-", "00-1A-2B-3C-4D-5E"},
  };
  for (const Case& c : cases) EXPECT_EQ(vexakey::base::Hex(c.bytes, c.letters, c.separator), c.text);
  std::string out = "0x";
  vexakey::base::AppendHex(out, vexakey::base::BytesOf("\x01\xfe"), HexCase::kLower);
  EXPECT_EQ(out, "0x01fe");
}

TEST(HexTest, ReadsBothCasesUnlessOneIsAskedForAndRefusesAnythingElse) {
  struct Case {
    std::string text;
    std::optional<HexCase> only;
    std::optional<Bytes> bytes;
  };
  const Case cases[] = {
      {"", {}, Bytes{}},
      {"00fF9a", {}, Bytes{0x00, 0xff, 0x9a}},
      {"00ff9a", HexCase::kLower, Bytes{0x00, 0xff, 0x9a}},
      {"00fF9a", HexCase::kLower, std::nullopt},
      {"00FF9A", HexCase::kUpper, Bytes{0x00, 0xff, 0x9a}},
      {"00ff", HexCase::kUpper, std::nullopt},
      {"abc", {}, std::nullopt},
      {"0g", {}, std::nullopt},
      {"0 ", {}, std::nullopt},
      {std::string("0\0", 2), {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(vexakey::base::DecodeHex(c.text, c.only), c.bytes) << c.text;
  for (const char c : std::string("/:@G`g")) EXPECT_EQ(vexakey::base::HexDigitValue(c), -1) << c;
}

TEST(Base64Test, WritesTheStandardFormAndReadsItBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
  };
  for (const auto& [plain, text] : cases) {
    const Bytes bytes(plain.begin(), plain.end());
    EXPECT_EQ(vexakey::base::EncodeBase64(bytes), text);
    EXPECT_EQ(vexakey::base::DecodeBase64(text), bytes) << text;
  }
}

TEST(Base64Test, RefusesEveryOtherSpelling) {
  for (const char* text : {"Zg=", "Zh==", "Zm9=", "Z===", "====", "=Zg=", "Zg=a", "Zm 9", "Zm9v\n", "Zm9-", "Zm9_",
                           "Zm9vYmFy===="}) {
    EXPECT_EQ(vexakey::base::DecodeBase64(text), std::nullopt) << text;
  }
}

}  // namespace
