// The configuration file: its settings, its errors (which never repeat a value), and
// the rule that only its owner may read it.
#include "vexakey/router_emulator/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "des_answer.h"
#include "emulator_test_support.h"
#include "startup.h"
#include "temp_dir.h"

namespace vexakey::router_emulator {
namespace {

TEST(Config, ReadsEverySetting) {
  Config config;
  std::string error;
  ASSERT_TRUE(ParseConfig("# the branch router\n"
                          "admin root Adm1n\n"
                          "account alice Al1ce\n"
                          "account bob B0b\n"
                          "group Sales Team\n"
                          "group Service\n"
                          "key 0011223344556677 Xk3v9QpL2mN8rT5w Sales Team\n"
                          "deskey 8899AABBCCDDEEFF 4131623243336434\n"
                          "version 1\n"
                          "lanip 127.0.0.9\n"
                          "securesubnet 10.1.0.0/16\n"
                          "ike aes-sha1-modp1024-3600\n"
                          "esp aes-sha1-x-y\n"
                          "policy 7\n"
                          "psk P5k\n"
                          "wanip 127.0.0.5\n"
                          "wanip 127.0.0.6\n"
                          "cert MIIB line of text\n"
                          "lineend lf\n",
                          config, error))
      << error;
  ASSERT_TRUE(config.administrator);
  EXPECT_EQ(config.administrator->user, "root");
  EXPECT_TRUE(config.administrator->password.Equals("Adm1n"));
  ASSERT_EQ(config.accounts.size(), 2u);
  EXPECT_EQ(config.accounts[1].user, "bob");
  EXPECT_TRUE(config.accounts[1].password.Equals("B0b"));
  EXPECT_EQ(config.groups, (std::vector<std::string>{"Sales Team", "Service"}));
  ASSERT_EQ(config.keys.size(), 2u);
  EXPECT_EQ(config.keys[0].serial, "0011223344556677");
  EXPECT_EQ(config.keys[0].des_key.bytes(), DesKeyFromAccessCode("Xk3v9QpL2mN8rT5w").bytes());
  EXPECT_EQ(config.keys[0].group, "Sales Team");
  EXPECT_EQ(config.keys[1].des_key.bytes(),
            (std::vector<std::uint8_t>{0x41, 0x31, 0x62, 0x32, 0x43, 0x33, 0x64, 0x34}));
  EXPECT_EQ(config.keys[1].group, "");
  EXPECT_EQ(config.version, "1");
  EXPECT_EQ(config.tunnel.lanip, "127.0.0.9");
  EXPECT_EQ(config.tunnel.securesubnet, "10.1.0.0/16");
  EXPECT_EQ(config.tunnel.ike, "aes-sha1-modp1024-3600");
  EXPECT_EQ(config.tunnel.esp, "aes-sha1-x-y");
  EXPECT_EQ(config.tunnel.policy, "7");
  EXPECT_TRUE(config.tunnel.psk.Equals("P5k"));
  EXPECT_EQ(config.wan_addresses, (std::vector<std::string>{"127.0.0.5", "127.0.0.6"}));
  EXPECT_EQ(config.server_cert, "MIIB line of text");
  EXPECT_EQ(config.line_end, "\n");
}

// Comparing the whole message, not a part of it, is what proves that no value from the line
// slipped into it.
TEST(Config, RefusesWithoutRepeatingValues) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"admin root\n", "line 1: admin takes 2 value(s)"},
      {"\nadmin root Pw extra\n", "line 2: admin takes 2 value(s)"},
      {"Secr3tWord\n", "line 1: unknown setting"},
      {"group\n", "line 1: group needs a name"},
      {"key 0011\n", "line 1: key takes a serial, an access code and an optional group"},
      {"key 0011 ThisAccessCodeIsMuchTooLong1234\n", "line 1: key access code longer than 29 characters"},
      {"deskey 0011 41316232433364\n", "line 1: deskey DES key must be 16 or 32 hex digits"},
      {"deskey 0011 4131623243336G34\n", "line 1: deskey DES key must be 16 or 32 hex digits"},
      {"wanip a\nwanip b\nwanip c\nwanip d\nwanip e\n", "line 5: wanip at most 4 router addresses"},
      {"lineend cr\n", "line 1: lineend is crlf or lf"},
      {"psk\n", "line 1: psk takes 1 value(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Config config;
    std::string error;
    EXPECT_FALSE(ParseConfig(c.text, config, error));
    EXPECT_EQ(error, c.error);
  }
}

// A comment starts at a '#' after a blank; a '#' inside a word is part of the value.
TEST(Config, TrailingCommentsEndTheSetting) {
  Config config;
  std::string error;
  ASSERT_TRUE(ParseConfig("admin root Pa#ss1   # the web login\n"
                          "account alice Al1ce\t#a tab before the comment\n"
                          "group Sales Team # a name of two words\n"
                          "key 0011223344556677 Xk3v9QpL2mN8rT5w#  # no group\n"
                          "psk Tunnel#Psk #\n"
                          "cert MIIB#text # not part of the text\n",
                          config, error))
      << error;
  EXPECT_TRUE(config.administrator->password.Equals("Pa#ss1"));
  ASSERT_EQ(config.accounts.size(), 1u);
  EXPECT_TRUE(config.accounts[0].password.Equals("Al1ce"));
  EXPECT_EQ(config.groups, (std::vector<std::string>{"Sales Team"}));
  ASSERT_EQ(config.keys.size(), 1u);
  EXPECT_EQ(config.keys[0].des_key.bytes(), DesKeyFromAccessCode("Xk3v9QpL2mN8rT5w#").bytes());
  EXPECT_EQ(config.keys[0].group, "");
  EXPECT_TRUE(config.tunnel.psk.Equals("Tunnel#Psk"));
  EXPECT_EQ(config.server_cert, "MIIB#text");
}

TEST(Config, ValueTakenForACommentIsRefusedWithoutShowingIt) {
  // In each text the '#' follows a blank and swallows the secret, so the setting is one value
  // short: account and admin keep one of two, psk none of one. The hint in the message explains
  // the shortage without quoting what was cut.
  const char* const cases[] = {"account alice #Al1ce\n", "psk #Secret\n", "admin admin\t#Secret\n"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Config config;
    std::string error;
    EXPECT_FALSE(ParseConfig(text, config, error));
    EXPECT_NE(error.find("(a '#' after a blank starts a comment)"), std::string::npos) << error;
    EXPECT_EQ(error.find("Al1ce"), std::string::npos) << error;
    EXPECT_EQ(error.find("Secret"), std::string::npos) << error;
  }
}

TEST(Config, LaterAdministratorLineReplacesTheEarlier) {
  Config config;
  std::string error;
  // Unlike account lines, which add up, there is one administrator, and the last line wins.
  ASSERT_TRUE(ParseConfig("admin a One\nadmin b Two\n", config, error));
  EXPECT_EQ(config.administrator->user, "b");
}

class ConfigFileTest : public ::testing::Test {
 protected:
  // The mode is set after writing because a stream cannot choose permissions and the umask would
  // shape them. The name is fixed, so calls within one test share a single file.
  std::filesystem::path Write(const std::string& text, mode_t mode) {
    const auto path = dir_.path() / "router.conf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its mode changes and before it is read.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  test_support::TempDir dir_;
};

TEST_F(ConfigFileTest, OnlyItsOwnerMayReadOrChangeIt) {
  struct Case {
    mode_t mode;
    bool accepted;
  };
  // 0400 shows that the owner need not have write permission. The refused modes each add a single
  // bit: group read, others read, group write.
  const Case cases[] = {{0600, true}, {0400, true}, {0640, false}, {0604, false}, {0620, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Config config;
    std::string error;
    const auto path = Write("admin root Adm1n\n", c.mode);
    EXPECT_EQ(LoadConfigFile(path, config, error), c.accepted) << error;
    // A refused file must leave no settings behind; config starts empty, so an administrator here
    // could only come from the file.
    EXPECT_EQ(config.administrator.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    }
  }
}

// What a tester copies from the README must load: trailing comments, the commented-out
// certificate line and all.
TEST_F(ConfigFileTest, ReadmeExampleLoadsAsItStands) {
  const std::string example = testing::ReadmeConfigExample();
  ASSERT_GE(std::count(example.begin(), example.end(), '\n'), 15) << "no example block found:\n" << example;
  Config config;
  std::string error;
  ASSERT_TRUE(LoadConfigFile(Write(example, 0600), config, error)) << error << "\n" << example;
  ASSERT_TRUE(config.administrator);
  EXPECT_EQ(config.administrator->user, "admin");
  EXPECT_TRUE(config.administrator->password.Equals("Adm1nPass"));
  ASSERT_EQ(config.accounts.size(), 1u);
  EXPECT_TRUE(config.accounts[0].password.Equals("Al1cePass"));
  EXPECT_EQ(config.groups, (std::vector<std::string>{"Sales", "Service"}));
  ASSERT_EQ(config.keys.size(), 2u);
  EXPECT_EQ(config.keys[0].des_key.bytes(), DesKeyFromAccessCode("Xk3v9QpL2mN8rT5w").bytes());
  EXPECT_EQ(config.keys[0].group, "Sales");
  EXPECT_EQ(config.keys[1].serial, "8899AABBCCDDEEFF");
  EXPECT_EQ(config.keys[1].group, "");
  EXPECT_EQ(config.version, "2");
  EXPECT_TRUE(config.tunnel.psk.Equals("TunnelPsk42"));
  EXPECT_EQ(config.tunnel.lanip, "127.0.0.6");
  EXPECT_EQ(config.tunnel.policy, "1");
  EXPECT_EQ(config.wan_addresses, (std::vector<std::string>{"127.0.0.5"}));
  EXPECT_EQ(config.server_cert, "");  // left to the emulator's CA certificate
  EXPECT_EQ(config.line_end, "\r\n");
}

TEST_F(ConfigFileTest, ErrorsNameTheFile) {
  Config config;
  std::string error;
  const auto path = Write("version\n", 0600);
  EXPECT_FALSE(LoadConfigFile(path, config, error));
  // The parser's own message follows the path and a comma unchanged, so the line number still
  // refers to the file.
  EXPECT_EQ(error, path.string() + ", line 1: version takes 1 value(s)");
  EXPECT_FALSE(LoadConfigFile(dir_.path() / "missing.conf", config, error));
  // The directory itself exists but is not a regular file, and the message for that replaces the
  // one left by the missing file.
  EXPECT_FALSE(LoadConfigFile(dir_.path(), config, error));
  EXPECT_EQ(error, dir_.path().string() + " is not a regular file");
}

TEST_F(ConfigFileTest, ScriptFileAndExtraRulesMakeOneScript) {
  const auto path = dir_.path() / "script";
  std::ofstream(path) << "start drop\n";
  Script script;
  std::string error;
  // The extra rule is joined to the one from the file, giving two rules in one script.
  ASSERT_TRUE(LoadScript(path, {"start:1 status -8"}, script, error)) << error;
  ASSERT_EQ(script.size(), 2u);
  // A rule for a numbered occurrence is preferred to the general one: the first start finds
  // start:1, the second falls back to "start drop".
  EXPECT_EQ(script.Find(RequestName::kStart, 1)->action, Action::kStatus);
  EXPECT_EQ(script.Find(RequestName::kStart, 2)->action, Action::kDrop);

  EXPECT_FALSE(LoadScript(std::nullopt, {"start nothing"}, script, error));
  // With no script file the error names the option and quotes the rule in full, since a rule,
  // unlike a configuration line, may be shown.
  EXPECT_EQ(error, "--on \"start nothing\": unknown action \"nothing\"");
  EXPECT_EQ(script.size(), 2u);  // a failed load leaves the script as it was
}

}  // namespace
}  // namespace vexakey::router_emulator