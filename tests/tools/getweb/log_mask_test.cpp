// The mask every log line passes through.
#include <gtest/gtest.h>

#include "log_file.h"

namespace getweb {

namespace {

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

}  // namespace

}  // namespace getweb
