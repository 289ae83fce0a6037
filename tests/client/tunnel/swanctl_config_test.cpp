// The "linux" class's connection file for a table of router replies, compared with the
// expected files in swanctl/ (written by hand from strongSwan's swanctl.conf format and
// the mapping rules), and what becomes of hostile reply values.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "swanctl_config.h"
#include "vexakey/tunnel/ipsec_values.h"

namespace {

using namespace vexakey::tunnel;

std::string ExpectedFile(const std::string& name) {
  std::ifstream in(std::string(VEXAKEY_SWANCTL_EXPECTED) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TunnelParameters Reply(const char* ike, const char* esp, const char* subnet) {
  return {"10.99.1.2", "10.99.1.1", subnet, ike, esp, "TunnelPsk42"};
}

TEST(SwanctlConfig, RouterRepliesGiveTheExpectedFiles) {
  struct Case {
    const char* ike;
    const char* esp;
    const char* subnet;
    const char* expected;
  };
  const Case cases[] = {
      // The router emulator's defaults: 3DES, SHA-1, group 2, PFS with group 2.
      {"3des-sha1-modp1024-28800", "3des-sha1-modp1024-3600", "192.168.1.0/24", "3des_sha1_1024_pfs_24.conf"},
      // DES and MD5, group 1 (768), no PFS, a /16.
      {"des-md5-modp768-28800", "des-md5-none-3600", "10.1.0.0/16", "des_md5_768_nopfs_16.conf"},
      // AES-128 and AES-256 with modp2048 for IKE and the PFS of ESP; lifetimes of their
      // own; a host /32.
      {"aes128-sha1-modp2048-86400", "aes256-sha1-modp2048-1800", "192.168.7.9/32", "aes_sha1_2048_pfs_32.conf"},
      // Upper-case names, "sha" for SHA-1, a bare 1024 group text, PFS off by "nopfs",
      // lifetimes out of range (the defaults apply).
      {"3DES-SHA-1024-30", "AES-MD5-nopfs-9999999", "172.16.0.0/12", "upper_sha_1024_nopfs_12.conf"},
  };
  for (const Case& c : cases) {
    const TunnelParameters reply = Reply(c.ike, c.esp, c.subnet);
    const auto values = DeriveIpsecValues(reply);
    ASSERT_TRUE(values) << c.expected;
    const auto text = SwanctlConnectionText(*values);
    ASSERT_TRUE(text) << c.expected;
    const std::string expected = ExpectedFile(c.expected);
    ASSERT_FALSE(expected.empty()) << c.expected;
    EXPECT_EQ(*text, expected) << c.expected;
  }
}

// The groups of the router's texts as strongSwan names them, whichever way the router
// wrote them; a field that names none by the "1024" rule.
TEST(SwanctlConfig, GroupsByNameInTheProposals) {
  struct Case {
    const char* ike;
    const char* esp;
    const char* ike_proposal;
    const char* esp_proposal;
  };
  const Case cases[] = {
      {"aes256-sha256-modp2048-28800", "aes256-sha256-modp2048-3600", "aes256-sha256-modp2048",
       "aes256-sha256-modp2048"},
      {"aes128-sha1-group14-28800", "aes128-sha1-none-3600", "aes128-sha1-modp2048", "aes128-sha1"},
      {"3des-sha1-GROUP2-28800", "3des-sha1-dh5-3600", "3des-sha1-modp1024", "3des-sha1-modp1536"},
      {"aes128-sha256-ecp256-28800", "aes128-sha256-Group19-3600", "aes128-sha256-ecp256", "aes128-sha256-ecp256"},
      {"aes256-sha512-Curve25519-28800", "aes256-sha512-dh31-3600", "aes256-sha512-curve25519",
       "aes256-sha512-curve25519"},
      {"aes192-sha384-ecp384-28800", "aes192-sha384-DH21-3600", "aes192-sha384-ecp384", "aes192-sha384-ecp521"},
      {"aes256-sha256-modp3072-28800", "aes256-sha256-group16-3600", "aes256-sha256-modp3072",
       "aes256-sha256-modp4096"},
      {"aes256-sha512-MODP6144-28800", "aes256-sha512-dh18-3600", "aes256-sha512-modp6144", "aes256-sha512-modp8192"},
      {"des-md5-group1-28800", "des-md5-OFF-3600", "des-md5-modp768", "des-md5"},
      // Naming no group.
      {"3des-md5-group1024-28800", "3des-md5-group1024-3600", "3des-md5-modp1024", "3des-md5-modp1024"},
      {"des-md5-2048-28800", "des-md5-group3-3600", "des-md5-modp768", "des-md5-modp768"},
  };
  for (const Case& c : cases) {
    const auto values = DeriveIpsecValues(Reply(c.ike, c.esp, "192.168.1.0/24"));
    ASSERT_TRUE(values) << c.ike << " " << c.esp;
    const auto proposals = MapProposals(*values);
    ASSERT_TRUE(proposals) << c.ike << " " << c.esp;
    EXPECT_EQ(proposals->ike, c.ike_proposal) << c.ike;
    EXPECT_EQ(proposals->esp, c.esp_proposal) << c.esp;
    const auto text = SwanctlConnectionText(*values);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("    proposals = " + std::string(c.ike_proposal) + "\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("        esp_proposals = " + std::string(c.esp_proposal) + "\n"), std::string::npos)
        << *text;
  }
}

TEST(SwanctlConfig, PresharedKeyGoesInAsHexOnly) {
  // Printable, no blank, quote or backslash: accepted on arrival, yet full of the
  // format's own syntax.
  TunnelParameters reply = Reply("3des-sha1-modp1024-28800", "3des-sha1-modp1024-3600", "192.168.1.0/24");
  reply.psk = "}secrets{${x}#;=";
  const auto values = DeriveIpsecValues(reply);
  ASSERT_TRUE(values);
  const auto text = SwanctlConnectionText(*values);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find(reply.psk), std::string::npos);
  EXPECT_NE(text->find("secret = 0x7d736563726574737b247b787d233b3d\n"), std::string::npos) << *text;
}

TEST(SwanctlConfig, AlgorithmsWithoutAStrongswanNameGiveNoFile) {
  // Accepted on arrival (letters, digits, '.', '_'), but not in the table.
  const std::pair<const char*, const char*> proposals[] = {
      {"blowfish-sha1-modp1024-28800", "3des-sha1-modp1024-3600"},
      {"3des-sha1-modp1024-28800", "3des-md4-modp1024-3600"},
      {"3des_cbc-sha1-modp1024-28800", "3des-sha1-modp1024-3600"},
      {"null-sha1-modp1024-28800", "null-sha1-modp1024-3600"},
  };
  for (const auto& [ike, esp] : proposals) {
    const auto values = DeriveIpsecValues(Reply(ike, esp, "192.168.1.0/24"));
    ASSERT_TRUE(values) << ike << " " << esp;
    EXPECT_FALSE(SwanctlConnectionText(*values)) << ike << " " << esp;
  }
}

TEST(SwanctlConfig, HostileReplyValuesAreRefusedOnArrival) {
  // Each would add or change a setting of the file, were it taken.
  struct Case {
    const char* field;
    TunnelParameters reply;
  };
  const TunnelParameters good = Reply("3des-sha1-modp1024-28800", "3des-sha1-modp1024-3600", "192.168.1.0/24");
  auto with = [&good](auto change) {
    TunnelParameters reply = good;
    change(reply);
    return reply;
  };
  const Case cases[] = {
      {"subnet with a line end", with([](auto& r) { r.secure_subnet = "192.168.1.0/24\n  local_ts = 0.0.0.0/0"; })},
      {"subnet as a name", with([](auto& r) { r.secure_subnet = "office/24"; })},
      {"subnet with a brace", with([](auto& r) { r.secure_subnet = "192.168.1.0/24}"; })},
      {"prefix over 32", with([](auto& r) { r.secure_subnet = "192.168.1.0/33"; })},
      {"ike cipher with a brace", with([](auto& r) { r.ike = "3des}-sha1-modp1024-28800"; })},
      {"ike cipher with a comma", with([](auto& r) { r.ike = "3des,aes-sha1-modp1024-28800"; })},
      {"esp hash with a blank", with([](auto& r) { r.esp = "3des-sha1 -modp1024-3600"; })},
      {"esp with a line end", with([](auto& r) { r.esp = "3des-sha1-modp1024-3600\nmode = transport"; })},
      {"psk with a quote", with([](auto& r) { r.psk = "ab\"cd"; })},
      {"psk with a line end", with([](auto& r) { r.psk = "abcd\nsecret = x"; })},
      {"psk with a blank", with([](auto& r) { r.psk = "ab cd"; })},
      {"empty psk", with([](auto& r) { r.psk = ""; })},
      {"local address as a list", with([](auto& r) { r.local_ip = "10.99.1.2,0.0.0.0"; })},
      {"router address with a blank", with([](auto& r) { r.router_address = "10.99.1.1 %any"; })},
  };
  for (const Case& c : cases) EXPECT_FALSE(DeriveIpsecValues(c.reply)) << c.field;
}

TEST(SwanctlConfig, RouterNameIsNotWrittenUnresolved) {
  const auto values = DeriveIpsecValues(
      {"10.99.1.2", "router.example", "192.168.1.0/24", "3des-sha1-modp1024-28800", "3des-sha1-modp1024-3600", "k"});
  ASSERT_TRUE(values);  // a name is a valid router address; the tool resolves it first
  EXPECT_FALSE(SwanctlConnectionText(*values));
}

TEST(SwanctlConfig, EmptyFileHoldsNoConnectionAndNoSecret) {
  const std::string text = SwanctlEmptyText();
  EXPECT_NE(text.find("connections {\n}\n"), std::string::npos);
  EXPECT_NE(text.find("secrets {\n}\n"), std::string::npos);
  EXPECT_EQ(text.find("vexakey {"), std::string::npos);
}

}  // namespace
