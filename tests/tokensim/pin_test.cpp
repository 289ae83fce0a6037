// PIN keys: codes of the reference vectors, retry counting and blocking, CHANGE PIN,
// the volatile security state, unblocking, and ERASE.
#include <gtest/gtest.h>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

// MF and key file, not activated, so the test can write keys freely.
TestChip ChipWithKeyFile(int model) {
  TestChip chip(model);
  // These checks are EXPECT and not ASSERT because a gtest ASSERT returns from a void function
  // only, and this one has to return the chip.
  EXPECT_EQ(chip.Sw(CreateMf(0x0F, 0x13, Hex("11 22 33 44 55"))), kSwOk);
  EXPECT_EQ(chip.Sw(CreateEf(0xFF01, 9, 0x0F, 0x0F, 8960)), kSwOk);
  return chip;
}

// The counter byte holds the tries allowed in its high half and the tries left in its low half.
// 0x33 gives three tries, 0xFF fifteen, so the first wrong code after 0xFF answers 63CE: fourteen
// left.
Bytes WriteUserPin(int model, const Bytes& code, std::uint8_t counter) {
  return WriteKey(0xF2, PinType(model), {0x11, counter, 0x0F, 0x13}, code);
}

// The parameter is the model number. Tests get their codes through Code(), because the stored form
// depends on the model: model 1 takes 8-byte codes and model 2 refuses them for 6-byte ones.
class PinTest : public ::testing::TestWithParam<int> {
 protected:
  int model() const { return GetParam(); }
  Bytes Code(std::string_view pin) const { return CodeFor(model(), pin); }
};

TEST_P(PinTest, VerifiesTheCodesOfTheReferenceVectors) {
  const std::vector<PinVector>& vectors = PinVectors();
  // Each vector is stored on a fresh chip and then tried against the codes of all the others, so
  // two different PINs that a chip took for one another would show up here.
  for (std::size_t stored = 0; stored < vectors.size(); ++stored) {
    const Bytes code = Code(vectors[stored].pin);
    TestChip chip = ChipWithKeyFile(model());
    ASSERT_EQ(chip.Sw(WriteUserPin(model(), code, 0xFF)), kSwOk);
    EXPECT_EQ(chip.Sw(Verify(0xF2, code)), kSwOk) << "vector " << stored;
    for (std::size_t other = 0; other < vectors.size(); ++other) {
      // PINs whose codes come out equal on this model cannot be told apart by the chip, so they
      // are no wrong codes for each other.
      if (Code(vectors[other].pin) == code) continue;
      EXPECT_EQ(chip.Sw(Verify(0xF2, Code(vectors[other].pin))), 0x63CE) << "vector " << stored << ", " << other;
      // The right code after each wrong one refills the counter. Without it the second wrong code
      // would answer 63CD and a long list of vectors would block the PIN.
      EXPECT_EQ(chip.Sw(Verify(0xF2, code)), kSwOk);
    }
    // A code one byte short is a wrong code, not a prefix match.
    const Bytes shorter(code.begin(), code.end() - 1);
    // The last VERIFY before this one succeeded whichever way the loop went, so a single failure
    // again leaves fourteen tries.
    EXPECT_EQ(chip.Sw(Verify(0xF2, shorter)), 0x63CE) << "vector " << stored;
  }
}

TEST_P(PinTest, CountsDownToBlockedAndSuccessRestoresTries) {
  TestChip chip = ChipWithKeyFile(model());
  ASSERT_EQ(chip.Sw(WriteUserPin(model(), Code("1234"), 0x33)), kSwOk);
  const Bytes wrong = Code("5937");

  EXPECT_EQ(chip.Sw(Verify(0xF2, wrong)), 0x63C2);
  // VERIFY changes stored data even when it refuses the code. If that change were not kept,
  // cutting the power would give the tries back.
  EXPECT_TRUE(chip.last_changed) << "the counter is persistent";
  EXPECT_EQ(chip.Sw(Verify(0xF2, wrong)), 0x63C1);
  EXPECT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), kSwOk);
  EXPECT_EQ(chip.Sw(Verify(0xF2, wrong)), 0x63C2) << "success restored all three tries";

  // One try was used just before this, so two are left. A counter restored by power loss would
  // answer 63C2 next instead of 63C1.
  chip.PowerCycle();  // tries left survive power loss
  EXPECT_EQ(chip.Sw(Verify(0xF2, wrong)), 0x63C1);
  EXPECT_EQ(chip.Sw(Verify(0xF2, wrong)), 0x63C0);
  EXPECT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), kSwPinBlocked) << "blocked: even the right code fails";
  // Once blocked, the chip has nothing left to count down, and the right code must not refill the
  // counter either, so the command changes nothing.
  EXPECT_FALSE(chip.last_changed);
  // The second byte of tag 0x03 tells who is verified: 01 nobody, 02 the officer, 04 the user. The
  // successful VERIFY further up must have left no trace here.
  EXPECT_EQ(chip.Send(GetData(0x03)).data[1], kNoPinVerified);
}

TEST_P(PinTest, ChangePinNeedsTheOldCode) {
  TestChip chip = ChipWithKeyFile(model());
  ASSERT_EQ(chip.Sw(WriteUserPin(model(), Code("1234"), 0xFF)), kSwOk);

  // A wrong old code in CHANGE PIN costs a try just as in VERIFY, so the command cannot be used to
  // guess without limit.
  EXPECT_EQ(chip.Sw(ChangePin(model(), 0xF2, Code("5937"), Code("1"))), 0x63CE);
  EXPECT_EQ(chip.Sw(ChangePin(model(), 0xF2, Code("1234"), Code("1"))), kSwOk);
  // The answer is 63CE and not 63CD although the refused change took a try: the accepted change
  // has put the counter back to fifteen.
  EXPECT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), 0x63CE);
  EXPECT_EQ(chip.Sw(Verify(0xF2, Code("1"))), kSwOk);

  // The other model family's command does not exist on this chip.
  EXPECT_EQ(chip.Sw(ChangePin(model() == 1 ? 2 : 1, 0xF2, Code("1"), Code("1234"))), kSwInsNotSupported);
}

// Verified PINs stay verified over any number of commands, until 00 EA or power loss.
TEST_P(PinTest, SecurityStateLastsUntilClearedOrReset) {
  TestChip chip(model());
  Format(chip);
  ASSERT_EQ(chip.Sw(SelectEf(0xFF02)), kSwOk);
  // The file is selected already, so this refusal comes from the missing user PIN and not from a
  // missing selection.
  EXPECT_EQ(chip.Sw(UpdateBinary(0, {0x00})), kSwSecurityNotSatisfied);
  ASSERT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), kSwOk);
  EXPECT_EQ(chip.Send(GetData(0x03)).data, Hex("02 04"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chip.Sw(SelectEf(0xFF02)), kSwOk);
    EXPECT_EQ(chip.Sw(ReadBinary(0, 2)), kSwOk);
    EXPECT_EQ(chip.Sw(UpdateBinary(0, Hex("00 08"))), kSwOk);
  }
  EXPECT_EQ(chip.Sw(ClearSecurityState()), kSwOk);
  EXPECT_EQ(chip.Send(GetData(0x03)).data, Hex("02 01"));
  // Access is judged at each command and not once at SELECT; otherwise a file selected while the
  // PIN was verified would stay writable.
  EXPECT_EQ(chip.Sw(UpdateBinary(0, Hex("00 08"))), kSwSecurityNotSatisfied) << "still selected, no longer allowed";

  ASSERT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), kSwOk);
  chip.PowerCycle();
  // The file is selected again first, so that the refusal below can only come from the PIN state
  // lost with the power.
  ASSERT_EQ(chip.Sw(SelectEf(0xFF02)), kSwOk);
  EXPECT_EQ(chip.Sw(UpdateBinary(0, Hex("00 08"))), kSwSecurityNotSatisfied);
}

TEST_P(PinTest, WrongCodeDropsThatPinsVerifiedState) {
  TestChip chip(model());
  Format(chip);
  // Both PINs are verified so that the wrong user code has two states it could drop; only the
  // user's may go.
  ASSERT_EQ(chip.Sw(Verify(0xF1, Code("5937"))), kSwOk);
  ASSERT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), kSwOk);
  EXPECT_EQ(chip.Sw(Verify(0xF2, Code("1"))), 0x63CE);
  EXPECT_EQ(chip.Send(GetData(0x03)).data, Hex("02 02")) << "officer still verified, user not";
}

// After activation, the officer rewrites a blocked user PIN (the unblock flow).
TEST_P(PinTest, OfficerUnblocksTheUserPin) {
  TestChip chip(model());
  // With a single try, one wrong code answers 63C0 and blocks the PIN at once.
  Format(chip, {.user_tries = 1});
  ASSERT_EQ(chip.Sw(Verify(0xF2, Code("1"))), 0x63C0);
  ASSERT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), kSwPinBlocked);

  // Writing the key record replaces code and counter together, which is what makes a blocked PIN
  // usable again without its old code. 0x66 sets six tries allowed and six left.
  const Bytes unblock = WriteUserPin(model(), Code("p@ss w0rd"), 0x66);
  EXPECT_EQ(chip.Sw(unblock), kSwSecurityNotSatisfied) << "not without the officer";
  EXPECT_EQ(chip.Sw(Verify(0xF1, Code("1"))), 0x63CE);
  EXPECT_EQ(chip.Sw(unblock), kSwSecurityNotSatisfied) << "not after a wrong officer code";
  ASSERT_EQ(chip.Sw(Verify(0xF1, Code("5937"))), kSwOk);
  EXPECT_EQ(chip.Sw(unblock), kSwOk);
  EXPECT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), 0x63C5) << "six tries, one taken";
  EXPECT_EQ(chip.Sw(Verify(0xF2, Code("p@ss w0rd"))), kSwOk);
}

TEST_P(PinTest, EraseNeedsTheOfficerAndLeavesABlankChip) {
  TestChip chip(model());
  Format(chip);
  // This copy shows that refused erasures alter nothing. It also has to match after the user's
  // successful VERIFY, which finds the counter full and so has nothing to restore.
  const TokenImage formatted = chip.image;
  EXPECT_EQ(chip.Sw(Erase()), kSwSecurityNotSatisfied);
  ASSERT_EQ(chip.Sw(Verify(0xF2, Code("1234"))), kSwOk);
  EXPECT_EQ(chip.Sw(Erase()), kSwSecurityNotSatisfied) << "the user PIN is not enough";
  EXPECT_EQ(chip.image, formatted);

  ASSERT_EQ(chip.Sw(Verify(0xF1, Code("5937"))), kSwOk);
  EXPECT_EQ(chip.Sw(Erase()), kSwOk);
  EXPECT_EQ(chip.Send(GetData(0x03)).data, Hex("00 01")) << "no MF, no verified PIN";
  EXPECT_EQ(chip.Send(GetData(0x02)).data, Hex("80 00"));
  EXPECT_EQ(chip.Sw(SelectMf()), kSwFileNotFound);
  EXPECT_EQ(chip.Sw(Verify(0xF1, Code("5937"))), kSwDataNotFound);
  // The expected blank image borrows the serial from the chip, so the comparison is about
  // everything else, such as files and keys.
  EXPECT_EQ(chip.image, MakeBlankToken(model(), chip.image.serial, false));

  Format(chip);  // and it takes a new format
}

// gtest allows only letters, digits and underscores in parameter names. Model 2 runs as
// AllModels/PinTest.<test>/Model2.
std::string ModelName(const ::testing::TestParamInfo<int>& param) { return "Model" + std::to_string(param.param); }

INSTANTIATE_TEST_SUITE_P(AllModels, PinTest, ::testing::Values(1, 2, 3, 4), ModelName);

struct KeyRecordCase {
  const char* name;
  int model;
  Bytes command;
  std::uint16_t sw;
};

TEST(WriteKey, StoresOnlyRecordsTheModelKnows) {
  const std::array<std::uint8_t, 4> attrs = {0x11, 0xFF, 0x0F, 0x13};
  const std::array<std::uint8_t, 4> des = {0x00, 0xFF, 0x0F, 0x0F};
  // The value length is judged by key type and model. In the counter 0x3F three tries are allowed
  // but fifteen left, which is contradictory. The last command is spelled out in hex: its 6 data
  // bytes are key id, type and four attributes, with no value behind them.
  const KeyRecordCase cases[] = {
      {"model-1 PIN on model 1", 1, WriteKey(0xF2, 0x9A, attrs, Bytes(8, 1)), kSwOk},
      {"model-1 PIN on model 2", 2, WriteKey(0xF2, 0x9A, attrs, Bytes(8, 1)), kSwWrongData},
      {"PIN on model 1", 1, WriteKey(0xF2, 0x8A, attrs, Bytes(6, 1)), kSwWrongData},
      {"6-byte code on model 1", 1, WriteKey(0xF2, 0x9A, attrs, Bytes(6, 1)), kSwWrongLength},
      {"8-byte code on model 2", 2, WriteKey(0xF2, 0x8A, attrs, Bytes(8, 1)), kSwWrongLength},
      {"PIN key id F4", 2, WriteKey(0xF4, 0x8A, attrs, Bytes(6, 1)), kSwWrongData},
      {"more tries left than allowed", 2, WriteKey(0xF2, 0x8A, {0x11, 0x3F, 0x0F, 0x13}, Bytes(6, 1)), kSwWrongData},
      {"8-byte DES key", 2, WriteKey(0x02, 0x0C, des, Bytes(8, 1)), kSwOk},
      {"16-byte DES key", 1, WriteKey(0x02, 0x0C, des, Bytes(16, 1)), kSwOk},
      {"15-byte DES key", 2, WriteKey(0x02, 0x0C, des, Bytes(15, 1)), kSwWrongLength},
      {"block-cipher halves", 4, WriteKey(0x05, 0x15, des, Bytes(16, 0)), kSwOk},
      {"unknown key type", 2, WriteKey(0x02, 0x42, des, Bytes(8, 1)), kSwWrongData},
      {"17-byte value", 2, WriteKey(0x02, 0x0C, des, Bytes(17, 1)), kSwWrongLength},
      {"no value", 2, Hex("80 D4 00 00 06 02 0C 00 FF 0F 0F"), kSwWrongLength},
  };
  for (const KeyRecordCase& c : cases) {
    TestChip chip = ChipWithKeyFile(c.model);
    EXPECT_EQ(chip.Sw(c.command), c.sw) << c.name;
    // The status alone is not enough: a refused record must not have been stored, and an accepted
    // one must be there exactly once.
    EXPECT_EQ(chip.image.keys.size(), c.sw == kSwOk ? 1u : 0u) << c.name;
  }
}

TEST(WriteKey, NeedsTheKeyFile) {
  TestChip blank(2);
  const Bytes key = WriteKey(0x02, 0x0C, {0x00, 0xFF, 0x0F, 0x0F}, Bytes(16, 1));
  // The same command meets two different gaps: without an MF the conditions of use are not met,
  // and with an MF but no key file the file is not found.
  EXPECT_EQ(blank.Sw(key), kSwConditionsOfUse);
  ASSERT_EQ(blank.Sw(CreateMf(0x0F, 0x13, Hex("11 22 33 44 55"))), kSwOk);
  EXPECT_EQ(blank.Sw(key), kSwFileNotFound);
}

}  // namespace
}  // namespace tokensim::testing