// The fields of a router's proposal by strongSwan's names: the encryption and the hash in
// any case, and the Diffie-Hellman group by strongSwan's names and the IKE group numbers in
// any case, with the "1024" rule for a field that names no group.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vexakey/router/proposal_groups.h"

namespace {

using namespace vexakey::router;

struct GroupCase {
  const char* field;
  std::optional<std::string> named;  // NamedDhGroup
  std::string group;                 // DhGroupOf
};

TEST(ProposalGroups, NamesNumbersAndTheOldRule) {
  const GroupCase cases[] = {
      // strongSwan's names, in any case.
      {"modp768", "modp768", "modp768"},
      {"modp1024", "modp1024", "modp1024"},
      {"MODP1536", "modp1536", "modp1536"},
      {"modp2048", "modp2048", "modp2048"},
      {"Modp3072", "modp3072", "modp3072"},
      {"modp4096", "modp4096", "modp4096"},
      {"modp6144", "modp6144", "modp6144"},
      {"modp8192", "modp8192", "modp8192"},
      {"ecp256", "ecp256", "ecp256"},
      {"ECP384", "ecp384", "ecp384"},
      {"ecp521", "ecp521", "ecp521"},
      {"Curve25519", "curve25519", "curve25519"},
      // The IKE group numbers as "groupN" and "dhN".
      {"group1", "modp768", "modp768"},
      {"group2", "modp1024", "modp1024"},
      {"GROUP5", "modp1536", "modp1536"},
      {"group14", "modp2048", "modp2048"},
      {"dh14", "modp2048", "modp2048"},
      {"Group15", "modp3072", "modp3072"},
      {"dh16", "modp4096", "modp4096"},
      {"group17", "modp6144", "modp6144"},
      {"DH18", "modp8192", "modp8192"},
      {"group19", "ecp256", "ecp256"},
      {"dh20", "ecp384", "ecp384"},
      {"group21", "ecp521", "ecp521"},
      {"dh31", "curve25519", "curve25519"},
      // No group named: modp1024 when the field holds "1024", else modp768.
      {"group1024", std::nullopt, "modp1024"},
      {"1024", std::nullopt, "modp1024"},
      {"modp10240", std::nullopt, "modp1024"},
      {"2048", std::nullopt, "modp768"},
      {"group3", std::nullopt, "modp768"},     // a group number outside the table
      {"group014", std::nullopt, "modp768"},   // a number is written without leading zeros
      {"dh", std::nullopt, "modp768"},
      {"modp2048 ", std::nullopt, "modp768"},  // the whole field names the group
      {"ecp", std::nullopt, "modp768"},
      {"", std::nullopt, "modp768"},
  };
  for (const GroupCase& c : cases) {
    EXPECT_EQ(NamedDhGroup(c.field), c.named) << c.field;
    EXPECT_EQ(DhGroupOf(c.field), c.group) << c.field;
  }
}

TEST(ProposalGroups, PfsUnlessTheThirdFieldSaysNo) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"", std::nullopt},           {"none", std::nullopt},       {"NoPfs", std::nullopt},
      {"no", std::nullopt},         {"OFF", std::nullopt},        {"0", std::nullopt},
      {"modp2048", "modp2048"},     {"group14", "modp2048"},      {"dh19", "ecp256"},
      {"curve25519", "curve25519"}, {"group1024", "modp1024"},    {"pfs", "modp768"},
      {"00", "modp768"},            {"nope", "modp768"},
  };
  for (const auto& [third, group] : cases) EXPECT_EQ(PfsGroupOf(third), group) << third;
}

TEST(ProposalGroups, EncryptionAndHashByStrongswansNames) {
  struct Case {
    const char* field;
    std::optional<std::string> encryption, hash;
  };
  const Case cases[] = {
      {"des", "des", std::nullopt},       {"3DES", "3des", std::nullopt},     {"aes", "aes128", std::nullopt},
      {"AES128", "aes128", std::nullopt}, {"aes192", "aes192", std::nullopt}, {"Aes256", "aes256", std::nullopt},
      {"md5", std::nullopt, "md5"},       {"SHA", std::nullopt, "sha1"},      {"sha1", std::nullopt, "sha1"},
      {"sha256", std::nullopt, "sha256"}, {"Sha384", std::nullopt, "sha384"}, {"sha512", std::nullopt, "sha512"},
      {"aes512", std::nullopt, std::nullopt}, {"sha2", std::nullopt, std::nullopt},
      {"aes ", std::nullopt, std::nullopt},   {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrongswanEncryption(c.field), c.encryption) << c.field;
    EXPECT_EQ(StrongswanHash(c.field), c.hash) << c.field;
  }
}

}  // namespace
