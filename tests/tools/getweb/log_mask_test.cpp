// How outside text is shaped on its way into the log: the password masked, nothing but
// printable characters.
#include <gtest/gtest.h>

#include "vexakey/getweb/log_text.h"

namespace vexakey::getweb {

namespace {

// The mask is eight asterisks whatever the length of the secret, so it does not tell that length.
// Matches are taken from the left without overlap: in "aaa" the secret "aa" covers the first two
// characters and the last "a" stays. An empty secret matches nothing.
TEST(MaskSecret, ReplacesEveryOccurrence) {
  const struct {
    const char* text;
    const char* secret;
    const char* masked;
  } cases[] = {
      {"usbsn=softkey_admin_pw&x=pw", "pw", "usbsn=softkey_admin_********&x=********"},
      {"pwpw", "pw", "****************"},
      {"aaa", "aa", "********a"},
      {"nothing here", "pw", "nothing here"},
      {"with an empty secret", "", "with an empty secret"},
      {"", "pw", ""},
      {"pw", "pw", "********"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecret(c.text, c.secret), c.masked) << c.text;
}

// Each byte that is not printable ASCII turns into one "?", so a two-byte UTF-8 character gives
// two. A secret holding a control character is masked both as it is and in its shown form "a?b".
// Replacing a byte rather than dropping it keeps "a\rb" from joining into the secret "ab".
TEST(OutsideText, ShowsOnlyPrintableCharactersAndMasksEveryFormOfThePassword) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> secrets;
    std::string shown;
  } cases[] = {
      {"plain status", "404 Not Found", {"pw"}, "404 Not Found"},
      {"line ends and controls", "404 Not\r\nFound\x1b[2J\x7f\t.", {}, "404 Not??Found?[2J??."},
      {"bytes above ASCII, one mark each", "OK \xc3\xa9\xff", {}, "OK ???"},
      {"a NUL does not end the text", std::string("a\0b", 3), {}, "a?b"},
      {"password in server text", "denied for pw, try pw", {"pw"}, "denied for ********, try ********"},
      {"encoded form, longer first", "x=p%20w y=p w", {"p w", "p%20w"}, "x=******** y=********"},
      {"password with a control character", "echo a\x01" "b and a?b", {"a\x01" "b"}, "echo ******** and ********"},
      {"password split by a line end stays apart", "a\rb", {"ab"}, "a?b"},
      {"empty secret masks nothing", "text", {""}, "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutsideText(c.secrets)(c.text), c.shown);
  }
}

}  // namespace

}  // namespace vexakey::getweb