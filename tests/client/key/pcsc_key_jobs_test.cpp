// The client's key jobs on a key in a real pcscd's reader (vsmartcard-vpcd, the token
// played by `vexatoken vpcd`): PIN login, provisioning, the profile read and the
// challenge answer. Skipped, with the reason, where pcscd or vpcd is missing.
#include "UTAPI.h"
#include "challenge_answer.h"
#include "client/key/key_profile_jobs.h"
#include "client/key/key_state.h"
#include "client/state/program_state.h"
#include "key_fixture.h"
#include "pcscd_fixture.h"
#include "setup_skip.h"
#include "worker_protocol.h"

namespace key_test {
namespace {

using test_support::PcscdWithVirtualReaders;

class PcscKeyJobTest : public KeyJobTest {
 protected:
  void SetUp() override {
    if (!pcscd.skip_reason().empty()) return test_support::SkipForMissingSetup(pcscd.skip_reason());
  }
  // Declared after the simulated readers of KeyJobTest: the transport talks to pcscd.
  PcscdWithVirtualReaders pcscd;
};

TEST_F(PcscKeyJobTest, PinLoginProvisioningAndChallengeThroughPcscd) {
  pcscd.Insert(pcscd.FactoryFresh("key", 2, "01020A0B0C0D0EFF"), 0);
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  client::SetReader(reader);

  EXPECT_EQ(vexakey::LoginWithPin(window, reader, "0000"), vexakey::PinCheck::kRefused);
  EXPECT_EQ(window.messages, std::vector<std::string>{"密碼不正確"});
  window.messages.clear();
  ASSERT_EQ(vexakey::LoginWithPin(window, reader, "5937"), vexakey::PinCheck::kAccepted);
  EXPECT_EQ(vexakey::g_RememberedUserPin.str(), "5937");

  const std::string access_code = "Xk3v9QpL2mN8rT5w";
  Provision(SampleProfile(), "246810", access_code);
  vexakey::g_AccountProfile = {};
  ASSERT_EQ(vexakey::ReadKeyProfile(), 1) << vexakey::g_szMsgBoxText.Get();
  EXPECT_EQ(vexakey::g_AccountProfile.user_name, SampleProfile().user_name);
  EXPECT_EQ(vexakey::g_AccountProfile.server_certificate, SampleProfile().server_certificate);
  EXPECT_EQ(vexakey::g_szKeySerial, "01020A0B0C0D0EFF");
  ASSERT_EQ(vexakey::LoginWithPin(window, reader, "246810"), vexakey::PinCheck::kAccepted);

  vexakey::g_szChallenge = "7f3a9c2e51d04b86";
  ASSERT_TRUE(vexakey::AnswerChallenge(window, reader));
  EXPECT_EQ(vexakey::g_szResponse, test_support::IndependentAnswer(access_code, vexakey::g_szChallenge));
  EXPECT_TRUE(window.messages.empty());

  // The key pulled out: the login says so, and checked no PIN.
  pcscd.Remove(0);
  EXPECT_EQ(vexakey::LoginWithPin(window, reader, "246810"), vexakey::PinCheck::kNotChecked);
  EXPECT_EQ(window.messages, std::vector<std::string>{"讀卡機中沒有USB Key。\n請插入USB Key後再試一次。"});
}

}  // namespace
}  // namespace key_test
