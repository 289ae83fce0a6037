// The client's key jobs on a key in a real pcscd's reader (vsmartcard-vpcd, the token
// played by `vexatoken vpcd`): PIN login, provisioning, the profile read and the
// challenge answer. Skipped, with the reason, where pcscd or vpcd is missing.
#include <fstream>

#include "challenge_answer.h"
#include "key_fixture.h"
#include "pcscd_fixture.h"
#include "setup_skip.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_reach.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"
#include "UTAPI.h"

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
  vexakey::state::SetReader(reader);

  EXPECT_EQ(vexakey::key::LoginWithPin(window, reader, "0000"), vexakey::key::PinCheck::kRefused);
  EXPECT_EQ(window.messages, std::vector<std::string>{"密碼不正確"});
  window.messages.clear();
  ASSERT_EQ(vexakey::key::LoginWithPin(window, reader, "5937"), vexakey::key::PinCheck::kAccepted);
  EXPECT_EQ(vexakey::key::g_RememberedUserPin.str(), "5937");

  const std::string access_code = "Xk3v9QpL2mN8rT5w";
  Provision(SampleProfile(), "246810", access_code);
  vexakey::key::g_AccountProfile = {};
  ASSERT_EQ(vexakey::key::ReadKeyProfile(), 1) << vexakey::worker::g_szMsgBoxText.Get();
  EXPECT_EQ(vexakey::key::g_AccountProfile.user_name, SampleProfile().user_name);
  EXPECT_EQ(vexakey::key::g_AccountProfile.server_certificate, SampleProfile().server_certificate);
  EXPECT_EQ(vexakey::key::g_szKeySerial, "01020A0B0C0D0EFF");
  ASSERT_EQ(vexakey::key::LoginWithPin(window, reader, "246810"), vexakey::key::PinCheck::kAccepted);

  vexakey::key::g_szChallenge = "7f3a9c2e51d04b86";
  ASSERT_TRUE(vexakey::key::AnswerChallenge(window, reader));
  EXPECT_EQ(vexakey::key::g_szResponse, test_support::IndependentAnswer(access_code, vexakey::key::g_szChallenge));
  EXPECT_TRUE(window.messages.empty());

  // The key pulled out: the login says so, and checked no PIN.
  pcscd.Remove(0);
  EXPECT_EQ(vexakey::key::LoginWithPin(window, reader, "246810"), vexakey::key::PinCheck::kNotChecked);
  EXPECT_EQ(window.messages, std::vector<std::string>{"讀卡機中沒有USB Key。\n請插入USB Key後再試一次。"});
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A card that is not one of our keys, alone in the readers: it is not listed as a key, no
// key job takes it for one, each says so, and the card receives nothing but the
// identifying SELECT of the master file: no VERIFY with the officer PIN (the
// administrator edition's take-over of a key of another installation), no ERASE, no
// CREATE MF. One card's ATR names no model of ours and gets no command at all; the
// other's (another maker's token) reads like model 2's, and only the card's answer to the
// SELECT tells it apart.
TEST_F(PcscKeyJobTest, AForeignCardGetsNothingButTheIdentifyingCommands) {
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  const std::string not_our_key = "讀卡機中的卡不是VexaKey Key。\n請插入您的USB Key後再試一次。";
  const std::string select_mf = "00 A4 00 00, 7 bytes";
  const struct {
    const char* name;
    const char* atr_hex;
    bool selects;
  } cards[] = {
      {"an ATR like model 2's", "", true},
      {"an ATR of no model", "3B7F960000803180658B0503000000000F829000", false},
  };
  using vexakey::key::OfficerPinMismatch;
  for (const auto& card : cards) {
    SCOPED_TRACE(card.name);
    const auto record = pcscd.InsertForeignCard(0, card.atr_hex);
    vexakey::state::SetReader(reader);
    EXPECT_EQ(vexakey::key::CardInReader(reader), vexakey::key::ReaderCard::kForeignCard);

    EXPECT_EQ(vexakey::key::LoginWithPin(window, reader, "5937", OfficerPinMismatch::kResetKey),
              vexakey::key::PinCheck::kNotChecked);
    EXPECT_EQ(vexakey::key::LoginWithPin(window, "", "5937"), vexakey::key::PinCheck::kNotChecked);  // none listed
    EXPECT_FALSE(vexakey::key::EraseKeyToFactory(window, reader));
    vexakey::key::g_szChallenge = "7f3a9c2e51d04b86";
    EXPECT_FALSE(vexakey::key::AnswerChallenge(window, reader));
    EXPECT_EQ(window.messages, std::vector<std::string>(4, not_our_key));
    window.messages.clear();
    vexakey::key::g_RememberedUserPin.Set("246810");
    vexakey::key::g_AccessCode.Set("Xk3v9QpL2mN8rT5w");
    vexakey::key::g_AccountProfile = SampleProfile();
    EXPECT_EQ(vexakey::key::WriteKeyProfile(), 0);
    EXPECT_EQ(vexakey::key::ReadKeyProfile(), 0);

    const std::vector<std::string> received = Lines(record);
    EXPECT_EQ(received.empty(), !card.selects);
    for (const std::string& line : received) EXPECT_EQ(line, select_mf);
    pcscd.Remove(0);
  }
}

// A key of another installation (its officer PIN is not the default one) fails the user
// edition's login while the job holds the key; telling why asks what the readers hold,
// which leaves the job's own reader alone rather than wait for the job's transaction.
TEST_F(PcscKeyJobTest, AKeyOfAnotherInstallationIsToldWithoutWaitingOnItsOwnJob) {
  pcscd.Insert(pcscd.FactoryFresh("key", 3, "01020A0B0C0D0EFF"), 0);
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  {
    UT_HANDLE h = nullptr;
    ASSERT_EQ(UT_ConnectDev(reader.c_str(), &h), UT_OK);
    ASSERT_EQ(UT_Erase(h, "5937"), UT_OK);
    ASSERT_EQ(UT_Format(h, "HyddYxmn", "112233", "5937", 15, 15), UT_OK);
    ASSERT_EQ(UT_DisconnectDev(h), UT_OK);
  }
  EXPECT_EQ(vexakey::key::LoginWithPin(window, reader, "5937"), vexakey::key::PinCheck::kNotChecked);
  EXPECT_EQ(window.messages, std::vector<std::string>{"尋找USB Key失敗"});
}

// Beside a key, a foreign card is left out: the key is the one found.
TEST_F(PcscKeyJobTest, AForeignCardBesideAKeyLeavesTheKeyToBeFound) {
  pcscd.InsertForeignCard(0);
  pcscd.Insert(pcscd.FactoryFresh("key", 4, "01020A0B0C0D0EFF"), 1);
  EXPECT_EQ(vexakey::key::CardInReader(PcscdWithVirtualReaders::ReaderName(0)), vexakey::key::ReaderCard::kForeignCard);
  EXPECT_EQ(vexakey::key::CardInReader(PcscdWithVirtualReaders::ReaderName(1)), vexakey::key::ReaderCard::kKey);
  EXPECT_EQ(vexakey::key::CardInReader("Virtual PCD 00 07"), vexakey::key::ReaderCard::kEmpty);
  // A job given no reader while a key is in one is told the key was not found: the foreign
  // card beside it changes nothing.
  EXPECT_EQ(vexakey::key::LoginWithPin(window, "", "5937"), vexakey::key::PinCheck::kNotChecked);
  EXPECT_EQ(window.messages, std::vector<std::string>{"尋找USB Key失敗"});
}

}  // namespace
}  // namespace key_test
