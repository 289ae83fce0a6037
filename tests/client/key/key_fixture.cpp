/*
 * Puts the client's process-wide state and a simulated token into a known starting condition for a
 * key test, and lets the test look at the token without going through the jobs it checks. The
 * constructor resets the globals; a test then inserts a token, which also names its reader in
 * g_szReader, and may provision it through the real WriteKeyProfile. The raw write, the file check
 * and the PIN check each open a short session on that reader, so a token must be in it first.
 */
#include "key_fixture.h"

#include <algorithm>

#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/language.h"
#include "vexakey/worker/worker_protocol.h"
#include "UTAPI.h"

namespace key_test {

namespace {

// A connection with a transaction for the test's own look at the key.
class TestSession {
 public:
  explicit TestSession(const std::string& reader) {
    EXPECT_EQ(UT_ConnectDev(reader.c_str(), &handle_), UT_OK);
    EXPECT_EQ(UT_BeginTransaction(handle_), UT_OK);
  }
  // The transaction ends before the disconnect, so a job run after this scope finds the key free.
  ~TestSession() {
    UT_EndTransaction(handle_);
    UT_DisconnectDev(handle_);
  }
  UT_HANDLE h() const { return handle_; }

 private:
  UT_HANDLE handle_{};
};

}  // namespace

KeyJobTest::KeyJobTest() {
  // Program-wide state lives as long as the process; each test starts from scratch.
  vexakey::state::g_nLanguage = vexakey::texts::kStartLanguage;
  vexakey::state::g_bSoftKey = false;
  vexakey::state::g_szCmdLine.Clear();
  vexakey::state::g_szReader.clear();
  vexakey::key::g_AccountProfile = {};
  vexakey::key::g_szKeySerial.clear();
  vexakey::key::g_bProfileLoaded = false;
  vexakey::key::g_szChallenge.clear();
  vexakey::key::g_szResponse.clear();
  vexakey::key::g_RememberedUserPin.Wipe();
  vexakey::key::g_AccessCode.Wipe();
  vexakey::worker::g_szMsgBoxText.Set("");
  vexakey::worker::g_szProgressText.Set("");
  vexakey::key::ResetChangeFailureCount();
  // Members are built before this body runs, so the private registry directory is already in place
  // and no default PIN stored by an earlier test is loaded.
  vexakey::key::LoadDefaultPin();
}

KeyJobTest::~KeyJobTest() { vexakey::key::g_RememberedUserPin.Wipe(); }

void KeyJobTest::InsertFactoryToken(int model, const std::string& serial_hex) {
  tokens.CreateFactoryFresh("key", model, serial_hex);
  tokens.Insert("key", 0);
  vexakey::state::SetReader(tokens.ReaderName(0));
}

void KeyJobTest::Provision(const vexakey::profile::AccountProfile& profile, const std::string& user_pin,
                           const std::string& access_code) {
  // WriteKeyProfile takes no arguments: its input is these three globals. They keep their values
  // afterwards, so a test that reads the profile back clears g_AccountProfile first.
  vexakey::key::g_AccountProfile = profile;
  vexakey::key::g_RememberedUserPin.Set(user_pin);
  vexakey::key::g_AccessCode.Set(access_code);
  ASSERT_EQ(vexakey::key::WriteKeyProfile(), 1) << vexakey::worker::g_szMsgBoxText.Get();
}

void KeyJobTest::WriteRawRecord(const std::string& record) {
  // The buffer covers the whole file, so nothing of a longer earlier record stays behind the new
  // one. The record must fit in kProfileFileSize.
  std::vector<std::uint8_t> bytes(vexakey::key::kProfileFileSize, 0);
  std::copy(record.begin(), record.end(), bytes.begin());
  TestSession session(vexakey::state::g_szReader);
  ASSERT_EQ(UT_OpenFile(session.h(), vexakey::key::kProfileFileId), UT_OK);
  std::uint32_t count = vexakey::key::kProfileFileSize;
  ASSERT_EQ(UT_WriteFile(session.h(), 0, bytes.data(), vexakey::key::kProfileFileSize, &count), UT_OK);
}

int KeyJobTest::PinRetryAttribute(int key_id) const { return tokens.PinRetryAttribute("key", key_id); }

bool KeyJobTest::HasProfileFile() const {
  TestSession session(vexakey::state::g_szReader);
  return UT_OpenFile(session.h(), vexakey::key::kProfileFileId) == UT_OK;
}

bool KeyJobTest::UserPinOpens(const std::string& pin) const {
  TestSession session(vexakey::state::g_szReader);
  return UT_VerifyUserPIN(session.h(), pin.c_str()) == UT_OK;
}

// The last two router addresses and mac2 stay unset, so a round trip covers empty fields too. No
// value holds a comma, which WriteKeyProfile refuses.
vexakey::profile::AccountProfile KeyJobTest::SampleProfile() {
  vexakey::profile::AccountProfile profile;
  profile.user_name = "branch-admin";
  profile.password = "Rt9!pass";
  profile.router_address[0] = "203.0.113.7";
  profile.router_address[1] = "198.51.100.20";
  profile.version = "2";
  profile.group_name = "sales";
  profile.host_name = "laptop-17";
  profile.mac_binding_count = "1";
  profile.mac1 = "00-1A-2B-3C-4D-5E";
  profile.port = "10443";
  profile.wins_server = "10.0.0.2";
  profile.server_certificate = "MIIB-cert-text";
  return profile;
}

}  // namespace key_test
