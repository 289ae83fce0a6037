// Soft-key mode: the login page's checks and the profile it stands in for.
#include "key_fixture.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/key/soft_key.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"
#include "vexakey/worker/worker_protocol.h"

namespace key_test {
namespace {

using vexakey::key::CheckSoftKeyLogin;

TEST_F(KeyJobTest, SoftKeyChecksInTheirOrder) {
  const std::string u32(32, 'u'), p32(32, 'p');
  struct Case {
    std::string ip, user, password, text;
  };
  const Case cases[] = {
      {"", "", "", "Please input Router IP address."},
      {"192.0.2.1", "", "", "Please input Router username."},
      {"192.0.2.1", u32 + "u", "", "Username too long."},
      {"192.0.2.1", u32, "", "Please input Router password."},
      {"192.0.2.1", u32, p32 + "p", "Password too long."},
      {"192.0.2.1", "user@branch", p32, ""},  // the user name may hold any character
      {"192.0.2.1", "user", "pass!word", ""},
      {"192.0.2.1", "user", "pass@word", vexakey::texts::RefusedPasswordMessage(0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSoftKeyLogin(c.ip, c.user, c.password, vexakey::texts::LANGUAGE_ENGLISH), c.text)
        << c.ip << " " << c.user << " " << c.password;
  }
  for (const char refused : vexakey::texts::kRefusedPasswordCharacters) {
    EXPECT_NE(CheckSoftKeyLogin("192.0.2.1", "user", std::string("pw") + refused, 0), "") << refused;
  }
}

TEST(RefusedPasswordMessage, IsTheFourLinesInEachLanguage) {
  EXPECT_EQ(vexakey::texts::RefusedPasswordMessage(0),
            "The VexaKey utility cannot work normally\nIf router`s login password contains the following "
            "characters:\n\" ` @ ? # ; / \" & ~ % ^ \\ | { } < > \".\nPlease change your router`s login password "
            "without those characters.");
  EXPECT_EQ(vexakey::texts::RefusedPasswordMessage(1),
            "若是路由器的登入口令含有以下特殊字符\n\" ` @ ? # ; / \" & ~ % ^ \\ | { } < > \"，\n"
            "会导致VexaKey Utility无法正常使用，\n请修改路由器的登入口令为不含这些特殊字符");
  EXPECT_EQ(vexakey::texts::RefusedPasswordMessage(2),
            "若是路由器的登入密碼含有以下特殊字元\n\" ` @ ? # ; / \" & ~ % ^ \\ | { } < > \"，\n"
            "會導致VexaKey Utility無法正常使用，\n請修改路由器的登入密碼為不含這些特殊字元");
}

TEST_F(KeyJobTest, SoftKeyProfileTakesFixedValuesAndNeverTouchesAKey) {
  vexakey::state::g_bSoftKey = true;
  vexakey::state::g_szReader.clear();  // no key anywhere
  vexakey::key::g_AccountProfile = SampleProfile();
  ASSERT_EQ(CheckSoftKeyLogin("192.0.2.44", "alice", "s3cret!", 0), "");
  vexakey::worker::g_bPostPending = true;

  EXPECT_EQ(vexakey::key::ReadKeyProfile(), 1);
  const vexakey::profile::AccountProfile& p = vexakey::key::g_AccountProfile;
  EXPECT_EQ(p.router_address[0], "192.0.2.44");
  EXPECT_EQ(p.user_name, "alice");
  EXPECT_EQ(p.password, "s3cret!");
  EXPECT_EQ(p.version, "2");
  EXPECT_EQ(p.group_name, "101");
  EXPECT_EQ(p.host_name, "");
  EXPECT_EQ(p.mac_binding_count, "0");
  EXPECT_EQ(p.mac1, "00-00-00-00-00-00");
  EXPECT_EQ(p.mac2, "00-00-00-00-00-00");
  EXPECT_EQ(p.port, "443");
  EXPECT_EQ(p.wins_server, "");
  EXPECT_EQ(p.server_certificate, "");
  EXPECT_EQ(vexakey::key::g_szKeySerial, "softkey_alice_s3cret!");
  EXPECT_TRUE(vexakey::key::g_bProfileLoaded);
  EXPECT_FALSE(vexakey::worker::g_bPostPending);
}

}  // namespace
}  // namespace key_test
