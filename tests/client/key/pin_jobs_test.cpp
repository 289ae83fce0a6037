// The PIN login, the PIN change with its failure rule, the erase to the factory state
// and the challenge answer, on simulated keys.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "key_fixture.h"
#include "no_pcscd.h"
#include "vectors.h"
#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/language.h"
#include "UTAPI.h"

namespace key_test {
namespace {

using vexakey::key::ChangeUserPin;
using vexakey::key::LoginWithPin;
using vexakey::key::OfficerPinMismatch;
using vexakey::key::PinCheck;
using vexakey::key::RefusalWarning;

constexpr int kUserPinKey = 0xF2;

constexpr const char* kNoKeyInReader = "讀卡機中沒有USB Key。\n請插入USB Key後再試一次。";
// Follows the refusal text on a new line when one more wrong PIN would erase the key.
constexpr const char* kLastTryWarning = "若再輸入一次錯誤的密碼，將刪除USB Key資料以及回復原出廠預設值。";

TEST_F(KeyJobTest, LoginFailuresTellWhyAndLeaveAutomaticMode) {
  struct Case {
    const char* name;
    bool token;
    const char* reader;  // null: the key's reader
    const char* pin;
    PinCheck check;
    const char* text;
  };
  // Only the PIN that the key itself turned down gives kRefused. The overlong PIN shows the same
  // text but gives kNotChecked, so the result, not the text, tells whether the key was asked.
  const Case cases[] = {
      {"empty PIN", true, nullptr, "", PinCheck::kNotChecked, "請輸入密碼"},
      {"wrong PIN", true, nullptr, "0000", PinCheck::kRefused, "密碼不正確"},
      // Longer than any key's PIN (17 characters): wrong, but never put to the key.
      {"PIN too long", true, nullptr, "12345678901234567", PinCheck::kNotChecked, "密碼不正確"},
      // A reader list the dialog has not brought up to date with a key now in it.
      {"no reader named", true, "", "5937", PinCheck::kNotChecked, "尋找USB Key失敗"},
      {"no token", false, nullptr, "5937", PinCheck::kNotChecked, kNoKeyInReader},
      {"no reader named, no token", false, "", "5937", PinCheck::kNotChecked, kNoKeyInReader},
  };
  InsertFactoryToken();
  const std::string key_reader = vexakey::state::g_szReader;
  for (const Case& c : cases) {
    // A row without a token takes it out and puts it back at the end of the loop, so each row
    // starts with the key in its slot.
    if (!c.token) tokens.Remove(0);
    // Set again for each row, because the failed login before it emptied the command line, which
    // is what ends automatic mode.
    vexakey::state::SetCmdLine("/opt/vexakey/VexaKey -A", true);
    window.messages.clear();
    // A null reader is replaced by the key's own, while an empty string is passed on as it is and
    // means that no reader was named.
    EXPECT_EQ(LoginWithPin(window, c.reader ? c.reader : key_reader, c.pin), c.check) << c.name;
    EXPECT_EQ(window.messages, std::vector<std::string>{c.text}) << c.name;
    EXPECT_FALSE(vexakey::state::g_szCmdLine.Automatic()) << c.name;
    EXPECT_EQ(vexakey::state::g_szCmdLine.Get(), "") << c.name;
    EXPECT_TRUE(vexakey::key::g_RememberedUserPin.empty()) << c.name;
    if (!c.token) tokens.Insert("key", 0);
  }
}

TEST_F(KeyJobTest, OnlyARefusedPinCarriesTheLastTryWarning) {
  InsertFactoryToken();
  EXPECT_EQ(
      LoginWithPin(window, vexakey::state::g_szReader, "0000", OfficerPinMismatch::kFail, RefusalWarning::kLastTry),
      PinCheck::kRefused);
  // The warning is asked for here as well, but an empty PIN never reaches the key and uses up no
  // try, so its text stands alone.
  EXPECT_EQ(LoginWithPin(window, vexakey::state::g_szReader, "", OfficerPinMismatch::kFail, RefusalWarning::kLastTry),
            PinCheck::kNotChecked);
  EXPECT_EQ(window.messages, (std::vector<std::string>{std::string("密碼不正確\n") + kLastTryWarning, "請輸入密碼"}));
  window.messages.clear();
  vexakey::state::g_nLanguage = vexakey::texts::LANGUAGE_ENGLISH;
  EXPECT_EQ(
      LoginWithPin(window, vexakey::state::g_szReader, "0000", OfficerPinMismatch::kFail, RefusalWarning::kLastTry),
      PinCheck::kRefused);
  EXPECT_EQ(window.messages, std::vector<std::string>{"The PIN Code is incorrect.\nOne more wrong PIN Code erases the "
                                                      "USB key to factory default: its account data is lost."});
}

TEST_F(KeyJobTest, LoginRestoresTheUserPinTriesAndRemembersThePin) {
  InsertFactoryToken();
  const int fresh = PinRetryAttribute(kUserPinKey);
  EXPECT_EQ(LoginWithPin(window, vexakey::state::g_szReader, "1111"), PinCheck::kRefused);  // one try used up
  EXPECT_NE(PinRetryAttribute(kUserPinKey), fresh);

  EXPECT_EQ(LoginWithPin(window, vexakey::state::g_szReader, "5937"), PinCheck::kAccepted);
  // Compared with a fixed value and not with fresh, so the check does not depend on the attribute
  // a factory token starts with.
  EXPECT_EQ(PinRetryAttribute(kUserPinKey), 0x66);
  EXPECT_EQ(vexakey::key::g_RememberedUserPin.str(), "5937");
}

TEST_F(KeyJobTest, ChangeFieldChecksStopBeforeTheKey) {
  struct Case {
    const char *old_pin, *new_pin, *confirm, *text;
  };
  // Three rows each leave one entry empty. In the last, 1234 and 1243 have the same length and
  // digits, so only a comparison character by character tells them apart.
  const Case cases[] = {
      {"", "1", "1", "請輸入舊密碼"},
      {"5937", "", "1", "請輸入新密碼"},
      {"5937", "1", "", "請輸入確認新密碼"},
      {"5937", "1234", "1243", "新密碼與確認新密碼不同!"},
  };
  InsertFactoryToken();
  for (const Case& c : cases) {
    window.messages.clear();
    ChangeUserPin(window, c.old_pin, c.new_pin, c.confirm);
    EXPECT_EQ(window.messages, std::vector<std::string>{c.text});
    EXPECT_TRUE(window.button_states.empty()) << c.text;  // the buttons were never touched
  }
  EXPECT_EQ(vexakey::key::ChangeFailureCount(), 0);
  EXPECT_TRUE(UserPinOpens("5937"));
}

TEST_F(KeyJobTest, ChangeWithoutAKeyCountsNothing) {
  InsertFactoryToken();
  Provision(SampleProfile(), "1357", "code");
  tokens.Remove(0);
  // Three attempts would be enough to erase the key and end the client if they counted. Without a
  // key no PIN was refused, so the count stays at 0.
  for (int attempt = 0; attempt < 3; ++attempt) ChangeUserPin(window, "9999", "2468", "2468");
  EXPECT_EQ(window.messages, std::vector<std::string>(3, kNoKeyInReader));
  EXPECT_EQ(vexakey::key::ChangeFailureCount(), 0);
  EXPECT_EQ(window.exits, 0);
  // The same token goes back in, to show that its profile and its PIN outlived the three attempts.
  tokens.Insert("key", 0);
  EXPECT_TRUE(HasProfileFile());
  EXPECT_TRUE(UserPinOpens("1357"));
}

TEST_F(KeyJobTest, ChangeReplacesThePinAndResetsTheCount) {
  InsertFactoryToken();
  // One refused attempt first, so that the later 0 is a reset from 1 and not just the starting
  // value.
  ChangeUserPin(window, "0000", "2468", "2468");
  EXPECT_EQ(vexakey::key::ChangeFailureCount(), 1);
  window.messages.clear();
  window.button_states.clear();

  ChangeUserPin(window, "5937", "2468", "2468");
  EXPECT_EQ(window.messages, std::vector<std::string>{"變更密碼成功"});
  // The buttons are disabled while the job runs and enabled again when it ends. The changes of the
  // first attempt were cleared above, so this is one job's pair.
  EXPECT_EQ(window.button_states, (std::vector<bool>{false, true}));
  EXPECT_EQ(vexakey::key::ChangeFailureCount(), 0);
  EXPECT_EQ(PinRetryAttribute(kUserPinKey), 0x66);
  EXPECT_TRUE(UserPinOpens("2468"));
}

TEST_F(KeyJobTest, ThirdWrongOldPinErasesTheKeyAndEndsTheClient) {
  InsertFactoryToken();
  Provision(SampleProfile(), "1357", "code");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // Checked before each attempt, so an exit after the first or second failure would show here
    // and not only in the final total.
    EXPECT_EQ(window.exits, 0) << attempt;
    ChangeUserPin(window, "9999", "2468", "2468");
  }
  // Only the second failure carries the warning, because only then does the next one erase the
  // key. At the third the erase is already due, so the plain text returns.
  EXPECT_EQ(window.messages,
            (std::vector<std::string>{"舊密碼不正確", std::string("舊密碼不正確\n") + kLastTryWarning, "舊密碼不正確"}));
  EXPECT_EQ(window.exits, 1);
  EXPECT_FALSE(HasProfileFile());
  EXPECT_TRUE(UserPinOpens("5937"));  // both PINs are the default again
  EXPECT_EQ(window.button_states.back(), true);
}

TEST_F(KeyJobTest, WhereTheThirdWrongOldPinOnlyEndsNoneWarns) {
  InsertFactoryToken();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // With kEnd the third failure still ends the client but does not erase the key, so the second
    // failure has nothing to warn of and all three texts are the same.
    ChangeUserPin(window, "9999", "2468", "2468", vexakey::key::ThirdWrongOldPin::kEnd);
  }
  EXPECT_EQ(window.messages, std::vector<std::string>(3, "舊密碼不正確"));
  EXPECT_EQ(window.exits, 1);
  EXPECT_TRUE(UserPinOpens("5937"));
}

TEST_F(KeyJobTest, EraseBringsTheKeyBackToItsFactoryState) {
  InsertFactoryToken();
  Provision(SampleProfile(), "1357", "code");
  EXPECT_TRUE(vexakey::key::EraseKeyToFactory(window, vexakey::state::g_szReader));
  EXPECT_TRUE(window.messages.empty());
  EXPECT_FALSE(HasProfileFile());
  EXPECT_TRUE(UserPinOpens("5937"));
  // Provision left 1357 here. The erased key no longer has that PIN, so the job forgets it too.
  EXPECT_TRUE(vexakey::key::g_RememberedUserPin.empty());
}

TEST_F(KeyJobTest, EraseFailsWhenTheOfficerPinIsNotTheDefault) {
  InsertFactoryToken();
  // The erase presents the client's default PIN as the officer PIN. Changing the setting alone
  // makes the two differ: the client now offers 8642, and the key refuses it.
  ASSERT_TRUE(vexakey::key::StoreDefaultPin("8642"));  // the key still has 5937
  EXPECT_FALSE(vexakey::key::EraseKeyToFactory(window, vexakey::state::g_szReader));
  EXPECT_EQ(window.messages, std::vector<std::string>{"刪除USB Key資料失敗"});
}

TEST_F(KeyJobTest, DefaultPinSettingIsSealedAndSurvivesARestart) {
  ASSERT_TRUE(vexakey::key::StoreDefaultPin("8642"));
  // Overwrites the copy in memory, so the value checked next must come from the stored setting, as
  // it would in a new process.
  vexakey::key::g_DefaultPin.Set("");
  vexakey::key::LoadDefaultPin();
  EXPECT_EQ(vexakey::key::g_DefaultPin.str(), "8642");
  // The hive holds no readable PIN.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(settings_dir.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The whole file is read in binary mode, so the PIN would be found as plain text anywhere in
    // it, also between bytes that are not text.
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("8642"), std::string::npos) << entry.path();
  }
  // Storing an empty PIN brings back the built-in default, 5937, and the global follows at once
  // without another load.
  ASSERT_TRUE(vexakey::key::StoreDefaultPin(""));
  EXPECT_EQ(vexakey::key::g_DefaultPin.str(), "5937");
}

// Declared after the simulated readers of KeyJobTest: the transport is pcscd's.
class NoSmartCardServiceTest : public KeyJobTest {
 protected:
  test_support::NoPcscd no_pcscd;
};

TEST_F(NoSmartCardServiceTest, KeyJobsSayHowToStartItAndCountNothing) {
  vexakey::state::g_nLanguage = vexakey::texts::LANGUAGE_ENGLISH;
  const std::string reader = "Virtual PCD 00 00";
  vexakey::state::SetReader(reader);
  EXPECT_EQ(LoginWithPin(window, reader, "5937"), PinCheck::kNotChecked);
  // Even an empty PIN gets the service text and not the request to enter one, so the missing
  // service is noticed before the PIN is looked at.
  EXPECT_EQ(LoginWithPin(window, "", ""), PinCheck::kNotChecked);
  for (int attempt = 0; attempt < 3; ++attempt) ChangeUserPin(window, "9999", "2468", "2468");
  EXPECT_EQ(vexakey::key::ChangeFailureCount(), 0);
  EXPECT_EQ(window.exits, 0);
  EXPECT_FALSE(vexakey::key::EraseKeyToFactory(window, reader));
  const std::string no_service =
      "pcscd is not running: VexaKey needs this smart-card service to reach the USB key.\n"
      "Start it with \"sudo systemctl start pcscd\", then try again.";
  // Two logins, three changes and one erase make six messages, one for each job.
  EXPECT_EQ(window.messages, std::vector<std::string>(6, no_service));
}

// The parameter is the model of the token to create.
class ChallengeTest : public KeyJobTest, public ::testing::WithParamInterface<int> {};

// On model 1 the library computes the DES; on the others the key does.
TEST_P(ChallengeTest, AnswerIsTheLowerCaseHexOfTheKeysDes) {
  const auto vectors = test_support::LoadDesVectors();
  // Takes the first vector with a 16-character key text, which Provision then puts on the key as
  // its access code.
  const auto vector =
      std::find_if(vectors.begin(), vectors.end(), [](const auto& v) { return v.key_text.size() == 16; });
  // Must be fatal: the lines below dereference the iterator, which is not allowed for end().
  ASSERT_NE(vector, vectors.end());
  InsertFactoryToken(GetParam());
  Provision(SampleProfile(), "1234", vector->key_text);
  vexakey::key::g_szChallenge = vector->challenge_text;

  EXPECT_TRUE(vexakey::key::AnswerChallenge(window, vexakey::state::g_szReader));
  EXPECT_EQ(vexakey::key::g_szResponse, vector->answer_hex);
  // 32 hex digits are 16 bytes, which is two DES blocks of 8.
  EXPECT_EQ(vexakey::key::g_szResponse.size(), 32u);
  EXPECT_TRUE(window.messages.empty());

  // 15 characters do not fill two 8-byte blocks, so the job fails and reports it instead of
  // answering for a shortened challenge.
  vexakey::key::g_szChallenge = vector->challenge_text.substr(0, 15);
  EXPECT_FALSE(vexakey::key::AnswerChallenge(window, vexakey::state::g_szReader));
  EXPECT_EQ(window.messages, std::vector<std::string>{"從USB Key取出資料失敗"});
  EXPECT_EQ(vexakey::key::g_szResponse, vector->answer_hex);  // kept after a failure
}

// Model 1 covers the DES done by the library, models 2 and 4 the DES done by the key. All three
// must give the same answer for the same vector.
INSTANTIATE_TEST_SUITE_P(Models, ChallengeTest, ::testing::Values(1, 2, 4));

}  // namespace
}  // namespace key_test
