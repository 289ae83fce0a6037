// The command lines of each policy tool and the values derived for them.
#include <gtest/gtest.h>

#include "ipsec_expected_commands.h"
#include "vexakey/tunnel/ipsec_commands.h"
#include "vexakey/tunnel/ipsec_values.h"

namespace {

using namespace vexakey::tunnel;

IpsecValues Derived(const TunnelParameters& tunnel) {
  const std::optional<IpsecValues> values = DeriveIpsecValues(tunnel);
  EXPECT_TRUE(values.has_value());
  return values.value_or(IpsecValues{});
}

TEST(IpsecCommands, EachToolGivesItsCommandsCharacterForCharacter) {
  const IpsecValues values = Derived(ipsec_test::Tunnel());
  const struct {
    const char* name;
    std::vector<std::string> built;
    const std::vector<std::string>& expected;
  } cases[] = {
      {"SetIPSec install", SetIpsecInstallCommands(kSetIpsecToolText, values), ipsec_test::kSetIpsecInstall},
      {"SetIPSec remove", SetIpsecRemoveCommands(kSetIpsecToolText), ipsec_test::kSetIpsecRemove},
      {"consec install", ConsecInstallCommands(kConsecToolText, values), ipsec_test::kConsecInstall},
      {"consec remove", ConsecRemoveCommands(kConsecToolText), ipsec_test::kConsecRemove},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.built.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.built.size(); ++i) EXPECT_EQ(c.built[i], c.expected[i]) << c.name << " #" << i + 1;
  }
}

TEST(IpsecValues, NetmaskAndVistaEndpointFollowThePrefixLength) {
  const struct {
    const char* subnet;
    const char* network;
    const char* netmask;
    const char* endpoint2;
  } cases[] = {
      {"10.1.0.0/16", "10.1.0.0", "255.255.0.0", "endpoint2=10.1.0.0/16 "},
      {"0.0.0.0/0", "0.0.0.0", "0.0.0.0", "endpoint2=0.0.0.0/0 "},
      {"172.16.128.0/17", "172.16.128.0", "255.255.128.0", "endpoint2=172.16.128.0/17 "},
      {"192.168.20.0/24", "192.168.20.0", "255.255.255.0", "endpoint2=192.168.20.0/24 "},
      {"10.9.8.7/32", "10.9.8.7", "255.255.255.255", "endpoint2=10.9.8.7/32 "},
  };
  for (const auto& c : cases) {
    TunnelParameters tunnel = ipsec_test::Tunnel();
    tunnel.secure_subnet = c.subnet;
    const IpsecValues values = Derived(tunnel);
    EXPECT_EQ(values.subnet.network, c.network) << c.subnet;
    EXPECT_EQ(values.subnet.netmask, c.netmask) << c.subnet;
    const std::string first = SetIpsecInstallCommands(kSetIpsecToolText, values)[0];
    EXPECT_TRUE(first.starts_with("SetIPSec -f " + std::string(c.network) + "/" + c.netmask + "=0 ")) << first;
    const std::string rule = ConsecInstallCommands(kConsecToolText, values)[1];
    EXPECT_NE(rule.find(c.endpoint2), std::string::npos) << rule;
  }
}

// The tools know groups 1 and 2 only: 2 for modp1024, by its name or number or by the
// "1024" rule of a field that names no group; 1 for any other.
TEST(IpsecValues, GroupTwoWhenTheIkeGroupIsModp1024) {
  const struct {
    std::string ike;
    const char* main_mode;  // the -1s value
  } cases[] = {
      {"3des-sha1-modp1024-28800", "-1s 3des-sha1-2 "},
      {"3des-sha1-1024-28800", "-1s 3des-sha1-2 "},
      {"3des-sha1-group2-28800", "-1s 3des-sha1-2 "},
      {"3des-sha1-DH2-28800", "-1s 3des-sha1-2 "},
      {"3des-sha1-group1024-28800", "-1s 3des-sha1-2 "},
      {"3des-sha1-group14-28800", "-1s 3des-sha1-1 "},
      {"3des-sha1-ecp256-28800", "-1s 3des-sha1-1 "},
      {"des-md5-768-28800", "-1s des-md5-1 "},
      {"des-md5-modp1536-28800", "-1s des-md5-1 "},
      {"des-md5-modp768-1024", "-1s des-md5-1 "},  // 1024 in the fourth field, not the group
      // The group text is cut to 49 characters before it is looked at.
      {"des-md5-" + std::string(49, 'g') + "1024-28800", "-1s des-md5-1 "},
  };
  for (const auto& c : cases) {
    TunnelParameters tunnel = ipsec_test::Tunnel();
    tunnel.ike = c.ike;
    const std::string first = SetIpsecInstallCommands(kSetIpsecToolText, Derived(tunnel))[0];
    EXPECT_NE(first.find(c.main_mode), std::string::npos) << c.ike << ": " << first;
  }
}

TEST(IpsecValues, OnlyTheFirstTwoEspFieldsAreUsed) {
  TunnelParameters tunnel = ipsec_test::Tunnel();
  tunnel.esp = "aes128-sha256-third_field-rest.of.it";
  const std::string first = SetIpsecInstallCommands(kSetIpsecToolText, Derived(tunnel))[0];
  EXPECT_NE(first.find(" -n ESP[aes128,sha256]3600SP1INPASS "), std::string::npos) << first;
  EXPECT_EQ(first.find("third"), std::string::npos) << first;
}

}  // namespace
