// The account profile on the key: written and read back, the record forms, the serial,
// and the failures with their texts.
#include <array>

#include "key_fixture.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"
#include "UTAPI.h"

namespace key_test {
namespace {

using vexakey::key::g_AccountProfile;
using vexakey::key::ReadKeyProfile;

TEST_F(KeyJobTest, ProfileWrittenToAKeyReadsBackFieldByField) {
  InsertFactoryToken(2, "01020A0B0C0D0EFF");
  const vexakey::profile::AccountProfile written = SampleProfile();
  Provision(written, "246810", "Xk9v6OmX1eV0aG4a");
  // Without this the comparison would pass on the values Provision left in the global, even if the
  // read changed nothing.
  vexakey::key::g_AccountProfile = {};
  // Raised by hand so that the check below shows the read taking it down again.
  vexakey::worker::g_bPostPending = true;

  ASSERT_EQ(ReadKeyProfile(), 1) << vexakey::worker::g_szMsgBoxText.Get();
  const vexakey::profile::AccountProfile& read = g_AccountProfile;
  EXPECT_EQ(read.user_name, written.user_name);
  EXPECT_EQ(read.password, written.password);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read.router_address[i], written.router_address[i]) << i;
  EXPECT_EQ(read.version, written.version);
  EXPECT_EQ(read.group_name, written.group_name);
  EXPECT_EQ(read.host_name, written.host_name);
  EXPECT_EQ(read.mac_binding_count, written.mac_binding_count);
  EXPECT_EQ(read.mac1, written.mac1);
  EXPECT_EQ(read.mac2, written.mac2);
  EXPECT_EQ(read.port, written.port);
  EXPECT_EQ(read.wins_server, written.wins_server);
  EXPECT_EQ(read.server_certificate, written.server_certificate);
  EXPECT_EQ(vexakey::key::g_szKeySerial, "01020A0B0C0D0EFF");
  EXPECT_TRUE(vexakey::key::g_bProfileLoaded);
  EXPECT_FALSE(vexakey::worker::g_bPostPending);
  // The key is formatted with the remembered user PIN and both tries counters fresh.
  EXPECT_TRUE(UserPinOpens("246810"));
}

// One raw record and what ReadKeyProfile makes of it. Where reads is false the test returns before
// it compares the later members, so those rows leave them empty.
struct RecordCase {
  const char* name;
  const char* record;
  bool reads;
  std::array<const char*, 4> addresses;
  const char* mac_count;
  const char* mac1;
  const char* port;
  const char* wins;
  const char* certificate;
};

// gtest finds this overload through the argument's namespace and prints the case's name instead of
// the bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordFormTest : public KeyJobTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordFormTest, ReadsAsTheKeyHoldsIt) {
  const RecordCase& c = GetParam();
  InsertFactoryToken();
  // A factory-fresh token has no profile file to open, so a valid profile is written first and
  // then only the file's bytes are replaced.
  Provision(SampleProfile(), "1234", "access-code-0001");
  WriteRawRecord(c.record);
  // Cleared after provisioning, so that the empty text expected for a damaged record can only be
  // the read's own doing.
  vexakey::worker::g_szMsgBoxText.Set("");

  EXPECT_EQ(ReadKeyProfile(), c.reads ? 1 : 0);
  EXPECT_EQ(vexakey::key::g_bProfileLoaded, c.reads);
  if (!c.reads) {
    EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get(), "");  // a damaged record has no text of its own
    return;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vexakey::key::g_AccountProfile.router_address[i], c.addresses[i]) << i;
  EXPECT_EQ(vexakey::key::g_AccountProfile.mac_binding_count, c.mac_count);
  EXPECT_EQ(vexakey::key::g_AccountProfile.mac1, c.mac1);
  EXPECT_EQ(vexakey::key::g_AccountProfile.port, c.port);
  EXPECT_EQ(vexakey::key::g_AccountProfile.wins_server, c.wins);
  EXPECT_EQ(vexakey::key::g_AccountProfile.server_certificate, c.certificate);
}

// Also what mac1 becomes when the record has no MAC group at all, as in the ten-field form.
constexpr const char* kNoMac = "00-00-00-00-00-00";
// Each field ends with a comma: user, password, four addresses, version, group and host make nine.
// Field ten is either the certificate, and then the count is 0 and the port 443, or a MAC count,
// followed by two MACs, port=, winserip= and the certificate. In the first row the only address is
// field five, the third of its four places, and it reads back as router_address[0]. The last row
// ends inside field eight, with no comma after "g".
const RecordCase kRecords[] = {
    {"EmptyWanFieldsArePacked", "u,p,,,192.0.2.9,,2,g,h,0,00-00-00-00-00-00,00-00-00-00-00-00,port=443,winserip=,c,",
     true, {"192.0.2.9", "", "", ""}, "0", kNoMac, "443", "", "c"},
    {"OlderTenFieldForm", "u,p,192.0.2.1,,,,2,g,h,CERTIFICATE-TEXT,", true, {"192.0.2.1", "", "", ""}, "0", kNoMac,
     "443", "", "CERTIFICATE-TEXT"},
    {"EmptyPortFails", "u,p,192.0.2.1,,,,2,g,h,1,00-11-22-33-44-55,00-00-00-00-00-00,port=,winserip=1.2.3.4,c,",
     false, {}, "", "", "", "", ""},
    {"FieldTenOfTwoStartsTheMacGroup",
     "u,p,192.0.2.1,,,,2,g,h,2,00-11-22-33-44-55,66-77-88-99-AA-BB,port=8443,winserip=10.1.1.1,c,", true,
     {"192.0.2.1", "", "", ""}, "2", "00-11-22-33-44-55", "8443", "10.1.1.1", "c"},
    {"MissingCommaFails", "u,p,192.0.2.1,,,,2,g", false, {}, "", "", "", "", ""},
};

// The case name becomes part of the test name, so gtest needs it to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Records, RecordFormTest, ::testing::ValuesIn(kRecords),
                         [](const auto& named) { return std::string(named.param.name); });

// The rows stop the read at different points: no reader named, a reader with no token in it, and a
// token without a profile file. The first two share a text, since in both no key is found.
TEST_F(KeyJobTest, ProfileReadFailuresTellWhatFailedAndReleaseTheKey) {
  struct Case {
    const char* name;
    bool token;       // a token in slot 0
    bool provisioned; // holds a profile file
    bool reader;      // g_szReader names slot 0
    const char* text;
  };
  const Case cases[] = {
      {"no reader", true, true, false, "尋找USB Key失敗"},
      {"empty reader", false, false, true, "尋找USB Key失敗"},
      {"blank key", true, false, true, "從路由器取得使用者資料失敗"},
  };
  tokens.CreateFactoryFresh("provisioned");
  tokens.CreateFactoryFresh("blank");
  bool inserted = false;
  for (const Case& c : cases) {
    // Only a slot that was filled is emptied. The second row inserts nothing, so the third has
    // nothing to remove.
    if (inserted) tokens.Remove(0);
    inserted = c.token;
    if (c.token) tokens.Insert(c.provisioned ? "provisioned" : "blank", 0);
    vexakey::state::SetReader(tokens.ReaderName(0));
    // Provisioning finds the key through g_szReader, so it has to come before the row that wants
    // no reader clears the name.
    if (c.provisioned) Provision(SampleProfile(), "1234", "code");
    if (!c.reader) vexakey::state::g_szReader.clear();
    vexakey::worker::g_bPostPending = true;
    EXPECT_EQ(ReadKeyProfile(), 0) << c.name;
    EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get(), c.text) << c.name;
    EXPECT_EQ(vexakey::worker::g_szProgressText.Get().empty(), false) << c.name;
    EXPECT_FALSE(vexakey::key::g_bProfileLoaded) << c.name;
    EXPECT_FALSE(vexakey::worker::g_bPostPending) << c.name;
    // Nothing is left open: another job takes the key at once.
    if (c.token) {
      // The first row cleared the reader name, so it is set again. A transaction still open from
      // the failed read would make this serial read fail after the fixture's 500 ms timeout.
      vexakey::state::SetReader(tokens.ReaderName(0));
      EXPECT_EQ(vexakey::key::ReadKeySerial(0), 1) << c.name;
    }
  }
}

TEST_F(KeyJobTest, FailureTextsFollowTheLanguageAndTheProgressTextStaysEnglish) {
  // Indexed by the language number: 0 is English, 1 simplified and 2 traditional Chinese. No
  // reader is set in this test, so each read fails in the same way and only the language differs.
  const std::array<const char*, 3> texts = {"Fail to find USB key", "寻找USB Key失败", "尋找USB Key失敗"};
  for (int language = 0; language < 3; ++language) {
    vexakey::state::g_nLanguage = language;
    EXPECT_EQ(ReadKeyProfile(), 0);
    EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get(), texts[language]);
    EXPECT_EQ(vexakey::worker::g_szProgressText.Get(), "Fail to find USB key");
  }
}

TEST_F(KeyJobTest, WriteFailuresLeaveTheKeyAsItWas) {
  InsertFactoryToken();
  Provision(SampleProfile(), "1234", "code");

  // A field with a comma would shift every field after it: refused before the erase.
  vexakey::profile::AccountProfile with_comma = SampleProfile();
  with_comma.host_name = "a,b";
  vexakey::key::g_AccountProfile = with_comma;
  EXPECT_EQ(vexakey::key::WriteKeyProfile(), 0);
  EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get(), "儲存用戶資料到USB Key失敗");

  // So would a record longer than the record buffer.
  vexakey::profile::AccountProfile too_long = SampleProfile();
  // The certificate and eight fields of 59 characters give 1499 + 8 * 59 = 1971 characters, before
  // the commas and the remaining fields are added.
  too_long.server_certificate.assign(1499, 'c');
  too_long.password.assign(59, 'p');
  too_long.user_name.assign(59, 'u');
  for (auto& address : too_long.router_address) address.assign(59, '1');
  too_long.group_name.assign(59, 'g');
  too_long.host_name.assign(59, 'h');
  g_AccountProfile = too_long;
  EXPECT_EQ(vexakey::key::WriteKeyProfile(), 0);

  // Emptied so that the host name must come from the key. It is still the one from the first
  // write, and the PIN of that write still opens the key, so neither refused write got as far as
  // the erase.
  g_AccountProfile = {};
  ASSERT_EQ(ReadKeyProfile(), 1);
  EXPECT_EQ(g_AccountProfile.host_name, "laptop-17");
  EXPECT_TRUE(UserPinOpens("1234"));
}

TEST_F(KeyJobTest, FormatWithoutARememberedPinFailsWithTheFormatText) {
  InsertFactoryToken();
  vexakey::key::g_AccountProfile = SampleProfile();
  // The format gives the key this PIN as its user PIN. With none remembered, the job fails at that
  // step and shows the format text, not the one for a failed save.
  vexakey::key::g_RememberedUserPin.Wipe();
  EXPECT_EQ(vexakey::key::WriteKeyProfile(), 0);
  EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get(), "格式化USB KEY失敗");
}

// The argument decides only whether a failure puts a text in g_szMsgBoxText: 0 leaves it alone, 1
// sets it. The result is 0 in both cases.
TEST_F(KeyJobTest, SerialReadReportsOnlyWhenAsked) {
  InsertFactoryToken(4, "A1B2C3D4E5F60718");
  vexakey::key::g_szKeySerial = "before";
  tokens.Remove(0);
  EXPECT_EQ(vexakey::key::ReadKeySerial(0), 0);
  EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get(), "");
  EXPECT_EQ(vexakey::key::ReadKeySerial(1), 0);
  EXPECT_EQ(vexakey::worker::g_szMsgBoxText.Get(), "尋找USB Key失敗");
  EXPECT_EQ(vexakey::key::g_szKeySerial, "before");  // only a successful read replaces it

  tokens.Insert("key", 0);
  EXPECT_EQ(vexakey::key::ReadKeySerial(1), 1);
  EXPECT_EQ(vexakey::key::g_szKeySerial, "A1B2C3D4E5F60718");
}

}  // namespace
}  // namespace key_test
