// The profile an export makes, field by field, and its write to a simulated key that the
// user edition then logs in to with the PIN given.
#include <gtest/gtest.h>

#include <string>

#include "sim_tokens.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/key/pin_jobs.h"
#include "vexakey/profile/account_profile.h"
#include "vexakey/provision/key_export.h"
#include "vexakey/router/privilege_replies.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"

namespace vexakey::provision {
namespace {

namespace texts = vexakey::texts;

// The router's certificate as it hands it out.
const std::string& Certificate() {
  static const std::string text = test_support::SampleCertificateLine({{"203.0.113.1"}, {}});
  return text;
}

// The reply of a router that gives no third address.
std::string Reply() {
  return "version=2&status=0&grpname=Sales&accesscode=Xk3v9QpL2mN8rT5w&QSERVER_IP1=203.0.113.1&"
         "QSERVER_IP2=203.0.113.2&QSERVER_IP4=203.0.113.4&QSERVER_CERT=" +
         Certificate() + "\r\n";
}

GroupPageValues PageValues() {
  GroupPageValues page;
  page.group_name = "Sales";
  page.host_name = "alice";
  page.mac_binding = CollectMacBinding(true, MacAddress{}, *ParseMacAddress("00-1a-2b-3c-4d-5f"));
  page.ssl_port = SslPort::k10443;
  page.wins_server = *ParseWinsAddress("10.0.0.9");
  return page;
}

TEST(ProvisionedProfile, EachValueFillsItsField) {
  const router::UserConfReply reply = router::InterpretUserConfReply(Reply(), "2");
  ASSERT_EQ(reply.outcome, router::PrivilegeReplyOutcome::kAccepted);
  const profile::AccountProfile profile =
      ProvisionedProfile({"192.168.1.1", "admin", "Adm1nPass"}, reply, PageValues());
  EXPECT_EQ(profile::BuildProfileRecord(profile),
            "admin,Adm1nPass,203.0.113.1,203.0.113.2,,203.0.113.4,2,Sales,alice,1,00-1A-2B-3C-4D-5F,"
            "00-00-00-00-00-00,port=10443,winserip=10.0.0.9," +
                Certificate() + ",");
}

// The user edition's window for the PIN login: it only collects the texts shown.
class RecordingWindow final : public key::KeyJobWindow {
 public:
  void ShowKeyMessage(std::string_view text) override { shown.emplace_back(text); }
  void EnableActionButtons(bool) override {}
  void ExitClient() override {}
  std::vector<std::string> shown;
};

class KeyExportTest : public ::testing::Test {
 protected:
  KeyExportTest() {
    state::g_nLanguage = texts::LANGUAGE_ENGLISH;
    key::g_DefaultPin.Wipe();  // the write loads it as start-up would
    tokens.CreateFactoryFresh("fresh", 2, "0102030405060708");
    tokens.Insert("fresh", 0);
  }

  test_support::TempDir settings;
  test_support::ScopedEnv registry{"VEXAKEY_REGISTRY_DIR", (settings.path() / "registry").string()};
  test_support::ScopedEnv sealing{"VEXAKEY_DATA_PROTECTION_DIR", (settings.path() / "keys").string()};
  test_support::SimTokens tokens;
};

TEST_F(KeyExportTest, WrittenKeyReadsBackAndTakesTheGivenPin) {
  const std::string reader = tokens.ReaderName(0);
  const KeySerialResult serial = ReadSerialOfKey(reader);
  ASSERT_EQ(serial.outcome, Outcome::kDone);
  EXPECT_EQ(serial.serial, "0102030405060708");

  const router::UserConfReply reply = router::InterpretUserConfReply(Reply(), "2");
  const profile::AccountProfile profile =
      ProvisionedProfile({"192.168.1.1", "admin", "Adm1nPass"}, reply, PageValues());
  const KeyWriteResult written = WriteProfileToKey(reader, profile, reply.access_code, "8642");
  ASSERT_EQ(written.outcome, Outcome::kDone) << (written.message ? written.message->en : "");
  EXPECT_EQ(key::g_AccountProfile.password, "");  // not kept in the program-wide profile
  EXPECT_EQ(key::g_AccessCode.bytes()[0], 0);

  state::SetReader(reader);
  ASSERT_EQ(key::ReadKeyProfile(), 1);
  EXPECT_EQ(profile::BuildProfileRecord(key::g_AccountProfile), BuildProfileRecord([&] {
              profile::AccountProfile packed = profile;  // the reader packs the addresses it finds
              packed.router_address[2] = packed.router_address[3];
              packed.router_address[3].clear();
              return packed;
            }()));

  RecordingWindow window;
  EXPECT_EQ(key::LoginWithPin(window, reader, "5937"), key::PinCheck::kRefused);
  EXPECT_EQ(window.shown, std::vector<std::string>{std::string(texts::kPinIncorrect.en)});
  EXPECT_EQ(key::LoginWithPin(window, reader, "8642"), key::PinCheck::kAccepted);
}

TEST_F(KeyExportTest, KeyFailuresComeBackAsMessages) {
  const profile::AccountProfile profile;
  const KeyWriteResult no_key = WriteProfileToKey("VexaKey Virtual Reader 1", profile, "Xk3v9QpL2mN8rT5w", "8642");
  EXPECT_EQ(no_key.outcome, Outcome::kKeyFailed);
  EXPECT_EQ(no_key.message, Message::Of(texts::kFindKeyFail));

  const KeyWriteResult no_pin = WriteProfileToKey(tokens.ReaderName(0), profile, "Xk3v9QpL2mN8rT5w", "");
  EXPECT_EQ(no_pin.outcome, Outcome::kInputRefused);

  const KeySerialResult no_serial = ReadSerialOfKey("VexaKey Virtual Reader 1");
  EXPECT_EQ(no_serial.outcome, Outcome::kKeyFailed);
  EXPECT_EQ(no_serial.message, Message::Of(texts::kFindKeyFail));
}

}  // namespace
}  // namespace vexakey::provision
