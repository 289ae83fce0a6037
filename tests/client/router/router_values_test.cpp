// Value checks of the router dialogue: what may go into a URL or a command line.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "vexakey/router/router_values.h"

namespace {

using namespace vexakey::router;

using Case = std::pair<std::string, bool>;

TEST(RouterValues, DottedIpv4AddressesOnly) {
  const Case cases[] = {
      {"192.168.1.1", true},  {"0.0.0.0", true},     {"255.255.255.255", true}, {"256.1.1.1", false},
      {"1.2.3", false},       {"1.2.3.4.5", false},  {"01.2.3.4", false},       {"1.2.3.4 ", false},
      {"", false},            {"1..2.3", false},     {"+1.2.3.4", false},       {"1.2.3.-4", false},
      {"1.2.3.4/24", false},  {"localhost", false},  {"1.2.3.4\n", false},      {"1.2.3.0x4", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsDottedIpv4(text), valid) << text;
}

TEST(RouterValues, RouterAddressIsAnAddressOrAHostName) {
  const Case cases[] = {
      {"203.0.113.7", true},
      {"vpn.example.com", true},
      {"router-1", true},
      {"999.1.1.1", false},  // a malformed address is not a name either
      {"-bad.example.com", false},
      {"bad-.example.com", false},
      {"a..b", false},
      {"a b", false},
      {"host/x", false},
      {"user@host", false},
      {"host:80", false},
      {"host?x=1", false},
      {"", false},
      {std::string(60, 'a'), false},
      {std::string(59, 'a'), true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsRouterHost(text), valid) << text;
}

TEST(RouterValues, PortsAreDecimalOneTo65535) {
  const Case cases[] = {{"443", true},  {"10443", true}, {"65535", true}, {"1", true},  {"0", false},
                        {"65536", false}, {"044", false}, {"", false},    {"4a", false}, {"-1", false}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsPort(text), valid) << text;
}

TEST(RouterValues, CredentialsRefuseUrlBreakersAndControls) {
  for (const char c : std::string("`@?#;/\"&~%^\\|{}<>\n\r\t\x7f")) {
    const std::string text = std::string("pa") + c + "ss";
    EXPECT_FALSE(IsPassword(text)) << static_cast<int>(c);
    EXPECT_FALSE(IsUserName(text)) << static_cast<int>(c);
  }
  EXPECT_FALSE(IsPassword(std::string("pa\0ss", 5)));
  EXPECT_TRUE(IsPassword("pass word!:="));  // the login pages accept these
  EXPECT_TRUE(IsUserName("the admin"));
  EXPECT_FALSE(IsUserName("ad:min"));       // would move the user:password split
}

TEST(RouterValues, QueryValuesRefuseBlanksAndSeparators) {
  const Case cases[] = {{"sales", true},   {"101", true},     {"", true},        {"销售部", true},
                        {"a b", false},    {"a=b", false},    {"a&b", false},    {"a#b", false},
                        {"a?b", false},    {"a/b", false},    {"a\"b", false},   {"a\nb", false},
                        {"a;b", false},    {"a%20", false},   {"a\\b", false}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsQueryValue(text), valid) << text;
}

TEST(RouterValues, ResponseMacOsClassForms) {
  EXPECT_TRUE(IsResponseText("0a1b2c3d"));
  EXPECT_TRUE(IsResponseText(""));  // soft-key mode
  EXPECT_FALSE(IsResponseText("0A1B"));
  EXPECT_FALSE(IsResponseText("0a1b&x=1"));
  EXPECT_TRUE(IsMacText("00-1a-2b-3c-4d-5e"));
  EXPECT_TRUE(IsMacText("001A2B3C4D5E"));
  EXPECT_FALSE(IsMacText("00:1a"));
  EXPECT_FALSE(IsMacText(""));
  for (const char* os : {"2000", "xp", "vista", "linux", "other"}) EXPECT_TRUE(IsOsClass(os)) << os;
  EXPECT_FALSE(IsOsClass("Linux"));
  EXPECT_FALSE(IsOsClass("linux&x=1"));
  EXPECT_TRUE(IsProvisioningMac("00-1A-2B-3C-4D-5E"));
  EXPECT_FALSE(IsProvisioningMac("00-1a-2b-3c-4d-5e"));
  EXPECT_FALSE(IsProvisioningMac("00-1A-2B-3C-4D-5E&x"));
  EXPECT_FALSE(IsProvisioningMac("001A2B3C4D5E"));
}

TEST(RouterValues, PresharedKeyIsPrintableWithoutBlankQuoteOrBackslash) {
  const Case cases[] = {{"s3cr3t!", true}, {"a&b#c=d", true}, {"", false},   {"a b", false},
                        {"a\"b", false},   {"a\\b", false},   {"a\rb", false}, {"a\tb", false}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsPresharedKey(text), valid) << text;
}

TEST(RouterValues, SecureSubnetGivesNetworkPrefixAndNetmask) {
  struct Row {
    std::string text;
    std::string network;
    int prefix;
    std::string netmask;
  };
  const Row rows[] = {
      {"10.1.0.0/16", "10.1.0.0", 16, "255.255.0.0"},
      {"192.168.5.0/24", "192.168.5.0", 24, "255.255.255.0"},
      {"172.16.0.0/17", "172.16.0.0", 17, "255.255.128.0"},
      {"10.0.0.1/32", "10.0.0.1", 32, "255.255.255.255"},
      {"0.0.0.0/0", "0.0.0.0", 0, "0.0.0.0"},
  };
  for (const Row& row : rows) {
    const auto subnet = ParseSecureSubnet(row.text);
    ASSERT_TRUE(subnet) << row.text;
    EXPECT_EQ(subnet->network, row.network);
    EXPECT_EQ(subnet->prefix_length, row.prefix);
    EXPECT_EQ(subnet->netmask, row.netmask);
  }
  for (const char* bad : {"10.1.0.0", "10.1.0.0/33", "10.1.0.0/-1", "10.1.0.0/", "10.1.0/16", "10.1.0.0/16 ",
                          "10.1.0.0/016", "10.1.0.0/16/8", "net/16", "10.1.0.0/1e1"}) {
    EXPECT_FALSE(ParseSecureSubnet(bad)) << bad;
  }
}

TEST(RouterValues, IkeProposalFieldsAndGroup) {
  const auto ike = ParseIkeProposal("3DES-SHA1-modp1024-28800-x");
  ASSERT_TRUE(ike);
  EXPECT_EQ(ike->encryption, "3DES");
  EXPECT_EQ(ike->hash, "SHA1");
  EXPECT_EQ(ike->group_text, "modp1024");
  EXPECT_EQ(ike->rest, "28800-x");
  EXPECT_EQ(ike->dh_group, 2);
  const auto group1 = ParseIkeProposal("DES-MD5-768-28800");
  ASSERT_TRUE(group1);
  EXPECT_EQ(group1->dh_group, 1);
  const auto cut = ParseIkeProposal("ABCDEFGHIJKL-SHA1-1024-x");  // fields are 9 characters at most
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->encryption, "ABCDEFGHI");
  for (const char* bad : {"3DES-SHA1-1024", "3DES", "-SHA1-1024-x", "3DES,x-SHA1-1024-r", "3DES-SH A1-1024-x",
                          "3DES-SHA1\"-1024-x", "3DES-SHA1-1024-x y"}) {
    EXPECT_FALSE(ParseIkeProposal(bad)) << bad;
  }
}

TEST(RouterValues, EspProposalUsesTheFirstTwoFields) {
  const auto esp = ParseEspProposal("3DES-SHA1-third-rest");
  ASSERT_TRUE(esp);
  EXPECT_EQ(esp->encryption, "3DES");
  EXPECT_EQ(esp->authentication, "SHA1");
  EXPECT_EQ(esp->third, "third");
  EXPECT_EQ(esp->rest, "rest");
  for (const char* bad : {"3DES-SHA1-x", "3DES-SHA]1-x-y", "3DES-SHA1,MD5-x-y", "ESP--x-y"}) {
    EXPECT_FALSE(ParseEspProposal(bad)) << bad;
  }
}

// The group field as strongSwan names it, and the number the Windows tools are given:
// 2 for modp1024 however it is named, 1 for any other group.
TEST(RouterValues, IkeGroupByNameAndTheToolsNumber) {
  const struct {
    const char* text;
    const char* group;
    int dh_group;
  } cases[] = {
      {"3DES-SHA1-modp1024-28800", "modp1024", 2},
      {"3DES-SHA1-group2-28800", "modp1024", 2},
      {"3DES-SHA1-DH2-28800", "modp1024", 2},
      {"AES256-SHA256-modp2048-28800", "modp2048", 1},
      {"AES256-SHA256-Group14-28800", "modp2048", 1},
      {"AES128-SHA256-ecp256-28800", "ecp256", 1},
      {"AES128-SHA256-dh31-28800", "curve25519", 1},
      {"DES-MD5-group1-28800", "modp768", 1},
      // Naming no group: the "1024" rule.
      {"3DES-SHA1-group1024-28800", "modp1024", 2},
      {"3DES-SHA1-1024-28800", "modp1024", 2},
      {"DES-MD5-2048-28800", "modp768", 1},
      {"DES-MD5-modp768-1024", "modp768", 1},  // 1024 in the fourth field, not the group
  };
  for (const auto& c : cases) {
    const auto ike = ParseIkeProposal(c.text);
    ASSERT_TRUE(ike) << c.text;
    EXPECT_EQ(ike->group, c.group) << c.text;
    EXPECT_EQ(ike->dh_group, c.dh_group) << c.text;
  }
}

TEST(RouterValues, EspThirdFieldGivesThePfsGroup) {
  const std::pair<const char*, const char*> cases[] = {
      {"3DES-SHA1-modp1024-3600", "modp1024"}, {"AES-SHA1-MODP2048-3600", "modp2048"},
      {"AES-SHA1-group14-3600", "modp2048"},   {"AES-SHA1-ecp384-3600", "ecp384"},
      {"AES-SHA1-pfs-3600", "modp768"},        {"AES-SHA1-group1024-3600", "modp1024"},
      {"AES-SHA1-none-3600", ""},              {"AES-SHA1-NOPFS-3600", ""},
      {"AES-SHA1--3600", ""},                  {"AES-SHA1-0-3600", ""},
  };
  for (const auto& [text, group] : cases) {
    const auto esp = ParseEspProposal(text);
    ASSERT_TRUE(esp) << text;
    EXPECT_EQ(esp->pfs_group, group) << text;
  }
}

}  // namespace
