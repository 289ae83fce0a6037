// Which statuses are the key refusing a PIN or a missing smart-card service, and what a
// key job that reached no key tells, from what the readers hold.
#include "vexakey/key/key_reach.h"

#include <gtest/gtest.h>

#include "key_fixture.h"
#include "no_pcscd.h"
#include "vexakey/texts/key_messages.h"
#include "UTCommand.h"

namespace key_test {
namespace {

using vexakey::key::KeyUnreachedText;

// Status words from ISO/IEC 7816-4; the others are the library's and the transport's.
TEST(KeyReach, OnlyTheKeysOwnAnswerToThePinIsARefusal) {
  struct Case {
    UT_STATUS status;
    bool refused;
  };
  const Case cases[] = {
      {UT_ERR_STATUS_WORD_BASE + 0x63C5, true},   // wrong, five tries left
      {UT_ERR_STATUS_WORD_BASE + 0x63C0, true},   // wrong, none left
      {UT_ERR_STATUS_WORD_BASE + 0x6300, true},   // wrong, tries not told
      {UT_ERR_STATUS_WORD_BASE + 0x6983, true},   // blocked
      {UT_ERR_STATUS_WORD_BASE + 0x6982, false},  // security status not satisfied
      {UT_ERR_STATUS_WORD_BASE + 0x6A88, false},  // no such key
      {UT_ERR_KEY_LOCKED, false},
      {UT_ERR_PIN_LENGTH, false},
      {UTC_E_NO_SMARTCARD, false},
      {UTC_W_REMOVED_CARD, false},
      {UTC_E_NO_SERVICE, false},
      {UT_OK, false},
  };
  for (const Case& c : cases) EXPECT_EQ(vexakey::key::PinRefused(c.status), c.refused) << std::hex << c.status;
}

TEST(KeyReach, NoServiceIsPcscdNotRunningOrStopped) {
  for (const UT_STATUS status : {UTC_E_NO_SERVICE, UT_STATUS{0x8010001E}}) {
    EXPECT_TRUE(vexakey::key::SmartCardServiceMissing(status)) << std::hex << status;
  }
  for (const UT_STATUS status : {UT_OK, UTC_E_NO_SMARTCARD, UTC_E_UNKNOWN_READER, UT_STATUS{0x80100013}}) {
    EXPECT_FALSE(vexakey::key::SmartCardServiceMissing(status)) << std::hex << status;
  }
}

TEST_F(KeyJobTest, AnUnreachedKeyIsToldByWhatTheReadersHold) {
  InsertFactoryToken();
  EXPECT_EQ(&KeyUnreachedText(UT_OK), &vexakey::texts::kFindKeyFail);  // the key is there: it did not answer
  EXPECT_EQ(&KeyUnreachedText(UTC_E_NO_SERVICE), &vexakey::texts::kNoSmartCardService);
  tokens.Remove(0);
  EXPECT_EQ(&KeyUnreachedText(UTC_E_NO_SMARTCARD), &vexakey::texts::kNoKeyInReader);
  EXPECT_EQ(&KeyUnreachedText(UT_OK), &vexakey::texts::kNoKeyInReader);
}

class NoSmartCardServiceReachTest : public KeyJobTest {
 protected:
  test_support::NoPcscd no_pcscd;
};

TEST_F(NoSmartCardServiceReachTest, ReadersCannotBeListedWithoutTheService) {
  std::vector<std::string> readers;
  EXPECT_EQ(vexakey::key::ListTokenReaders(&readers), UTC_E_NO_SERVICE);
  EXPECT_EQ(&KeyUnreachedText(UT_OK), &vexakey::texts::kNoSmartCardService);
}

}  // namespace
}  // namespace key_test
