// The hive file format: exact layout, round trips, and the strictness of the decoder.
#include <gtest/gtest.h>

#include <string>

#include "vexakey/platform/registry_hive.h"

namespace {

using vexakey::platform::DecodeHive;
using vexakey::platform::EncodeHive;
using vexakey::platform::Hive;
using vexakey::platform::HiveValue;
using vexakey::platform::kRegBinary;
using vexakey::platform::kRegDword;
using vexakey::platform::kRegSz;
using Bytes = std::vector<std::uint8_t>;

// Checks the hive text format in memory, without a store or a file. Put builds a Hive that
// EncodeHive turns into text, while other tests hand DecodeHive text written out by hand. A decode
// result carries either a hive or an error, so tests assert the hive before they look inside it.
// Together the tests pin down one exact spelling for output and a decoder that accepts little
// beyond it: escapes in either letter case and parents listed late.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// AddKey returns the key whether it is new or already there, so repeated calls with one key append
// values in order. Nothing here checks for duplicate names or for the size of a dword.
void Put(Hive& hive, std::string_view key, HiveValue value) { hive.AddKey(key).values.push_back(std::move(value)); }

// Keys go in with Vexa before Microsoft, but come out sorted, after the root's empty name and with
// each ancestor on a line of its own. A key's values follow its line directly.
TEST(HiveFormat, WritesTheDocumentedLayout) {
  Hive hive;
  Put(hive, "Software\\Vexa\\VexaKey", {"AutoConnectPin", kRegBinary, {0x01, 0xA4, 0x9E}});
  // The explicit length of 2 keeps the NUL, which a view made from the bare literal would lose. It
  // is written as %00. The empty name is the key's default value.
  Put(hive, "Software\\Vexa\\VexaKey\\softkey", {"", kRegSz, BytesOf(std::string_view("1\0", 2))});
  Put(hive, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", {"EnableLUA", kRegDword, {0, 0, 0, 0}});
  // The percent sign becomes %25 and the quote %22, while blanks and slashes stay as they are.
  Put(hive, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", {"VexaKey_U", kRegSz, BytesOf("/opt/a b/100%\"")});
  EXPECT_EQ(EncodeHive(hive),
            "vexakey-hive 1\n"
            "key \"\"\n"
            "key \"Software\"\n"
            "key \"Software\\Microsoft\"\n"
            "key \"Software\\Microsoft\\Windows\"\n"
            "key \"Software\\Microsoft\\Windows\\CurrentVersion\"\n"
            "key \"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\"\n"
            "key \"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\"\n"
            "dword \"EnableLUA\" 0\n"
            "key \"Software\\Microsoft\\Windows\\CurrentVersion\\Run\"\n"
            "sz \"VexaKey_U\" \"/opt/a b/100%25%22\"\n"
            "key \"Software\\Vexa\"\n"
            "key \"Software\\Vexa\\VexaKey\"\n"
            "binary \"AutoConnectPin\" \"01a49e\"\n"
            "key \"Software\\Vexa\\VexaKey\\softkey\"\n"
            "sz \"\" \"1%00\"\n"
            "end\n");
}

TEST(HiveFormat, RoundTripsAwkwardNamesAndData) {
  Bytes every_byte;
  // All 256 byte values, so NUL, quotes, line ends, percent signs and bytes above ASCII have to
  // survive.
  for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<std::uint8_t>(i));
  Hive hive;
  // The literal "%25" in the key name must be escaped again, to "%2525". Left alone, it would
  // decode to a single percent sign.
  Put(hive, "a key\\with \"quotes\" and %25", {"value\\with\\backslashes", kRegSz, every_byte});
  Put(hive, "a key\\with \"quotes\" and %25", {"", kRegBinary, every_byte});
  Put(hive, "a key\\with \"quotes\" and %25", {"empty", kRegBinary, {}});
  Put(hive, "\xB2\xD9\xD7\xF7\tkey", {"\x86\xA2\r\n", kRegSz, {}});  // GBK bytes and control characters
  Put(hive, "numbers", {"zero", kRegDword, {0, 0, 0, 0}});
  // The largest dword, 4294967295, must not turn negative or overflow on its way through decimal
  // text.
  Put(hive, "numbers", {"max", kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}});
  Put(hive, "numbers", {"one", kRegDword, {1, 0, 0, 0}});

  const auto decoded = DecodeHive(EncodeHive(hive));
  ASSERT_TRUE(decoded.hive) << decoded.error;
  EXPECT_EQ(*decoded.hive, hive);
}

TEST(HiveFormat, ReadsHandEditedEscapesInEitherCase) {
  // %4b is "K", which makes the key "Key", and both %4a and %4A are "J", which makes the data
  // "JJ". EncodeHive writes digits in one fixed way, so a round trip alone would not cover both
  // cases.
  const auto decoded = DecodeHive("vexakey-hive 1\nkey \"%4bey\"\nsz \"n\" \"%4a%4A\"\nend\n");
  ASSERT_TRUE(decoded.hive) << decoded.error;
  const vexakey::platform::HiveKey* key = decoded.hive->FindKey("Key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->values.at(0).data, BytesOf("JJ"));
}

TEST(HiveFormat, ParentsMayBeListedAfterTheirChildren) {
  // The first line brings in "a" as an implied parent. The later line for "A" then names that same
  // key, ignoring case, and is no duplicate because "a" had no line of its own before. The dword
  // belongs to it.
  const auto decoded = DecodeHive("vexakey-hive 1\nkey \"a\\b\"\nkey \"A\"\ndword \"x\" 7\nend\n");
  ASSERT_TRUE(decoded.hive) << decoded.error;
  ASSERT_NE(decoded.hive->FindKey("a"), nullptr);
  EXPECT_EQ(decoded.hive->FindKey("a")->values.size(), 1u);
  EXPECT_EQ(decoded.hive->SubkeyNames("a"), std::vector<std::string>{"b"});
}

TEST(HiveFormat, RefusesEveryDeviation) {
  // A good beginning for most cases, so that the flaw named in the case is the reason for refusal.
  const std::string head = "vexakey-hive 1\nkey \"k\"\n";
  const std::string long_name(256, 'n');
  // Names are compared without regard to case, so "K" repeats "k" and "V" repeats "v", even when
  // the two values differ in type. 4294967296 is one more than a dword can hold. Other spellings
  // of an acceptable number, such as 01 or "1" in quotes, are refused too, which leaves one way to
  // write it.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"other version", "vexakey-hive 2\nend\n"},
      {"no end line", head},
      {"end without newline", head + "end"},
      {"text after end", head + "end\nkey \"x\"\n"},
      {"CR LF lines", "vexakey-hive 1\r\nend\r\n"},
      {"blank line", head + "\nend\n"},
      {"value before any key", "vexakey-hive 1\nsz \"a\" \"b\"\nend\n"},
      {"unknown line", head + "qword \"a\" 1\nend\n"},
      {"unquoted key", "vexakey-hive 1\nkey k\nend\n"},
      {"leading backslash", "vexakey-hive 1\nkey \"\\k\"\nend\n"},
      {"doubled backslash", "vexakey-hive 1\nkey \"a\\\\b\"\nend\n"},
      {"trailing backslash", "vexakey-hive 1\nkey \"a\\\"\nend\n"},
      {"key name too long", "vexakey-hive 1\nkey \"" + long_name + "\"\nend\n"},
      {"key listed twice", head + "key \"K\"\nend\n"},
      {"value listed twice", head + "dword \"v\" 1\nsz \"V\" \"x\"\nend\n"},
      {"dword with leading zero", head + "dword \"v\" 01\nend\n"},
      {"dword too large", head + "dword \"v\" 4294967296\nend\n"},
      {"negative dword", head + "dword \"v\" -1\nend\n"},
      {"quoted dword", head + "dword \"v\" \"1\"\nend\n"},
      {"odd hex", head + "binary \"v\" \"abc\"\nend\n"},
      {"not hex", head + "binary \"v\" \"zz\"\nend\n"},
      {"raw tab in a string", head + "sz \"v\" \"a\tb\"\nend\n"},
      {"raw byte above ASCII", head + "sz \"v\" \"\xC3\xA9\"\nend\n"},
      {"bad escape", head + "sz \"v\" \"%GZ\"\nend\n"},
      {"cut escape", head + "sz \"v\" \"%4\"\nend\n"},
      {"unclosed string", head + "sz \"v\" \"abc\nend\n"},
      {"no blank before data", head + "sz \"v\"\"x\"\nend\n"},
      {"trailing blank", head + "sz \"v\" \"x\" \nend\n"},
      {"NUL in a value name", head + "sz \"a%00b\" \"x\"\nend\n"},
      {"NUL in a key name", "vexakey-hive 1\nkey \"a%00\"\nend\n"},
      {"oversized file", "vexakey-hive 1\nkey \"k\"\nbinary \"v\" \"" + std::string(vexakey::platform::kMaxHiveFileBytes, '0') +
                             "\"\nend\n"},
  };
  for (const auto& c : cases) {
    const auto decoded = DecodeHive(c.text);
    EXPECT_FALSE(decoded.hive.has_value()) << c.what;
    // The error names a line in all cases, even for an empty file.
    EXPECT_TRUE(decoded.error.starts_with("line ")) << c.what << ": " << decoded.error;
  }
}

TEST(HiveFormat, BackslashesInValueNamesDoNotLookLikeKeys) {
  // Joined into one path, value "b\c" of key "a" and value "c" of key "a\b" would both read a\b\c.
  // They must stay two different values and not be refused as a duplicate.
  const auto decoded =
      DecodeHive("vexakey-hive 1\nkey \"a\"\nsz \"b\\c\" \"1\"\nkey \"a\\b\"\nsz \"c\" \"2\"\nend\n");
  ASSERT_TRUE(decoded.hive) << decoded.error;
  EXPECT_EQ(decoded.hive->FindKey("a")->values.at(0).name, "b\\c");
}

TEST(HiveFormat, RefusesMoreKeysThanTheLimit) {
  std::string text = "vexakey-hive 1\n";
  // As many key lines as the limit allows in total; the root is counted as well, so the hive ends
  // up one over.
  for (std::size_t i = 0; i < vexakey::platform::kMaxHiveKeys; ++i) text += "key \"k" + std::to_string(i) + "\"\n";
  text += "end\n";
  const auto decoded = DecodeHive(text);  // the root makes one key more
  EXPECT_FALSE(decoded.hive.has_value());
  // Makes sure that the count was the reason, and not some other flaw in the text.
  EXPECT_NE(decoded.error.find("keys"), std::string::npos) << decoded.error;
}

TEST(HiveFormat, ADeepKeyBringsItsAncestors) {
  std::string path = "k";
  // Gives 400 components, the first one and 399 more.
  for (int i = 1; i < 400; ++i) path += "\\k";
  Hive hive;
  bool created = false;
  hive.AddKey(path, &created);
  EXPECT_TRUE(created);
  // The 400 keys along the path and the root.
  EXPECT_EQ(hive.KeyCount(), 401u);
  // Nine characters are "k\k\k\k\k", the fifth key on the path, which exists already. The flag is
  // still true from the first call, so AddKey has to clear it and not merely set it for new keys.
  hive.AddKey(path.substr(0, 9), &created);
  EXPECT_FALSE(created);
  const auto decoded = DecodeHive(EncodeHive(hive));
  ASSERT_TRUE(decoded.hive) << decoded.error;
  EXPECT_EQ(*decoded.hive, hive);
}

TEST(HiveFormat, RefusesAValueLargerThanTheLimit) {
  // Two hex digits make one byte, so this is one byte over the limit. The digits are valid and
  // even in number, which leaves the size as the flaw.
  const std::string hex(2 * (vexakey::platform::kMaxValueBytes + 1), 'a');
  EXPECT_FALSE(DecodeHive("vexakey-hive 1\nkey \"k\"\nbinary \"v\" \"" + hex + "\"\nend\n").hive.has_value());
}

}  // namespace
