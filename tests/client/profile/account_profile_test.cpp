// The key's profile record: both record forms, the field rules and the failures.
#include <gtest/gtest.h>

#include "vexakey/profile/account_profile.h"

namespace {

using vexakey::profile::AccountProfile;
using vexakey::profile::BuildProfileRecord;
using vexakey::profile::ParseProfileRecord;

// The third and fourth addresses and the second MAC are left unset. In the written record they
// appear as two empty fields and as 00-00-00-00-00-00.
AccountProfile Sample() {
  AccountProfile p;
  p.user_name = "alice";
  p.password = "s3cret";
  p.router_address[0] = "203.0.113.10";
  p.router_address[1] = "198.51.100.7";
  p.version = "3";
  p.group_name = "branch-a";
  p.host_name = "pc-17";
  p.mac_binding_count = "1";
  p.mac1 = "00-11-22-33-44-55";
  p.port = "10443";
  p.wins_server = "10.0.0.2";
  p.server_certificate = "MIIB...";
  return p;
}

TEST(ProfileRecord, WrittenAndReadBackFieldByField) {
  const auto record = BuildProfileRecord(Sample());
  // The record is optional and is dereferenced next, so a refused build has to end the test here.
  ASSERT_TRUE(record);
  EXPECT_EQ(*record,
            "alice,s3cret,203.0.113.10,198.51.100.7,,,3,branch-a,pc-17,1,00-11-22-33-44-55,00-00-00-00-00-00,"
            "port=10443,winserip=10.0.0.2,MIIB...,");
  AccountProfile back;
  // The record ends at the first NUL byte. The padding and the text after it must not reach the
  // certificate, which is the last field.
  ASSERT_TRUE(ParseProfileRecord(*record + std::string(5, '\0') + "junk", back));
  const AccountProfile want = Sample();
  EXPECT_EQ(back.user_name, want.user_name);
  EXPECT_EQ(back.password, want.password);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back.router_address[i], want.router_address[i]) << i;
  EXPECT_EQ(back.version, "3");
  EXPECT_EQ(back.group_name, "branch-a");
  EXPECT_EQ(back.host_name, "pc-17");
  EXPECT_EQ(back.mac_binding_count, "1");
  EXPECT_EQ(back.mac1, "00-11-22-33-44-55");
  EXPECT_EQ(back.mac2, "00-00-00-00-00-00");
  EXPECT_EQ(back.port, "10443");
  EXPECT_EQ(back.wins_server, "10.0.0.2");
  EXPECT_EQ(back.server_certificate, "MIIB...");
}

TEST(ProfileRecord, EdgeCases) {
  struct Case {
    const char* name;
    std::string record;
    bool ok;
    std::string address1 = {}, address2 = {}, mac_count = {}, port = {}, wins = {}, certificate = {};
  } cases[] = {
      {"empty WAN fields packed", "u,p,,,10.1.1.1,,3,g,h,0,a,b,port=443,winserip=1.2.3.4,c,", true, "10.1.1.1", "", "0",
       "443", "1.2.3.4", "c"},
      {"no WINS server", "u,p,r1,,,,3,g,h,0,a,b,port=443,winserip=,c,", true, "r1", "", "0", "443", "", "c"},
      {"older ten-field form", "u,p,r1,r2,,,3,g,h,CERTIFICATE,", true, "r1", "r2", "0", "443", "", "CERTIFICATE"},
      {"port= empty", "u,p,r1,,,,3,g,h,1,m1,m2,port=,winserip=1.2.3.4,c,", false},
      {"field 10 of \"2\"", "u,p,r1,,,,3,g,h,2,m1,m2,port=8443,c,", true, "r1", "", "2", "8443", "", "c"},
      {"no port field", "u,p,r1,,,,3,g,h,1,m1,m2,certificate text,", true, "r1", "", "1", "443", "",
       "certificate text"},
      {"last field without its comma", "u,p,r1,,,,3,g,h,1,m1,m2,port=1,winserip=w,cert", true, "r1", "", "1", "1", "w",
       "cert"},
      {"nine fields only", "u,p,r1,,,,3,g,", false},
      {"MAC group cut short", "u,p,r1,,,,3,g,h,1,m1", false},
      {"port without its comma", "u,p,r1,,,,3,g,h,1,m1,m2,port=443", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    AccountProfile p;
    EXPECT_EQ(ParseProfileRecord(c.record, p), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(p.router_address[0], c.address1) << c.name;
    EXPECT_EQ(p.router_address[1], c.address2) << c.name;
    EXPECT_EQ(p.mac_binding_count, c.mac_count) << c.name;
    EXPECT_EQ(p.port, c.port) << c.name;
    EXPECT_EQ(p.wins_server, c.wins) << c.name;
    EXPECT_EQ(p.server_certificate, c.certificate) << c.name;
  }
}

TEST(ProfileRecord, OverlongFieldsAreCutAndOverlongRecordsRefused) {
  // Reading shortens a field that is too long and still succeeds: 80 letters become 59, "12345"
  // becomes "1234", the 13-digit port keeps 9 digits and the 1600-character certificate keeps
  // 1499.
  const std::string record = std::string(80, 'u') + ",p,r,,,,12345,g,h,1,m1,m2,port=1234567890123,winserip=w," +
                             std::string(1600, 'c') + ",";
  AccountProfile p;
  ASSERT_TRUE(ParseProfileRecord(record, p));
  EXPECT_EQ(p.user_name.size(), 59u);
  EXPECT_EQ(p.version, "1234");
  EXPECT_EQ(p.port, "123456789");
  EXPECT_EQ(p.server_certificate.size(), 1499u);

  AccountProfile big = Sample();
  // The sample's other fields, labels and commas take 126 characters, so this certificate brings
  // the record to 2026. Building refuses such a record instead of cutting it.
  big.server_certificate = std::string(1900, 'c');
  EXPECT_FALSE(BuildProfileRecord(big));  // more than the 1999-character record buffer
  AccountProfile no_wins = Sample();
  no_wins.wins_server.clear();
  AccountProfile read_back;
  EXPECT_TRUE(ParseProfileRecord(*BuildProfileRecord(no_wins), read_back));  // written as "winserip=,"
  AccountProfile comma = Sample();
  // The format has no escape for a comma inside a field. Written out, "a,b" would read back as
  // password "a", with "b" taken for the first address.
  comma.password = "a,b";
  EXPECT_FALSE(BuildProfileRecord(comma));  // would shift every later field
}

}  // namespace
