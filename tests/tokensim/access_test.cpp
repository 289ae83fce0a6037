// Access conditions: nothing is enforced before ACTIVATE; after it every file and key
// operation needs exactly the PIN its condition names.
#include <gtest/gtest.h>

#include <functional>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

enum class Who { kNobody, kUser, kOfficer };
// Indexed by the value of Who, so the order must match the enum.
constexpr const char* kWhoNames[] = {"Nobody", "User", "Officer"};
// GoogleTest finds this by argument-dependent lookup and then prints the name of the PIN state
// instead of raw bytes.
void PrintTo(Who who, std::ostream* out) { *out << kWhoNames[static_cast<int>(who)]; }

// What the conditions mean: 0x0F free, 0x11 user PIN, 0x13 officer PIN, others never.
bool Allows(std::uint8_t condition, Who who) {
  switch (condition) {
    case 0x0F: return true;
    case 0x11: return who == Who::kUser;
    case 0x13: return who == Who::kOfficer;
    default: return false;
  }
}

constexpr int kModel = 2;

// MF: create needs the user PIN, delete the officer PIN. Key file: write needs the
// officer. Four binary files with every condition on the read or the write side.
TestChip PreparedChip(bool activate, Who who) {
  TestChip chip(kModel);
  // The MF comes first and the key file before its keys. All of it must be done before ACTIVATE:
  // afterwards creating a file would already need the user PIN. The last attribute of a key is the
  // condition for replacing it.
  const std::vector<Bytes> setup = {
      CreateMf(0x11, 0x13, Hex("11 22 33 44 55")),
      CreateEf(0xFF01, 9, 0x0F, 0x13, 8960),
      WriteKey(0xF1, 0x8A, {0x13, 0xFF, 0x0F, 0x1F}, CodeFor(kModel, "5937")),
      WriteKey(0xF2, 0x8A, {0x11, 0xFF, 0x0F, 0x13}, CodeFor(kModel, "1234")),
      CreateEf(0x0A01, 0, 0x0F, 0x11, 4),
      CreateEf(0x0A02, 0, 0x11, 0x13, 4),
      CreateEf(0x0A03, 0, 0x13, 0x0F, 4),
      CreateEf(0x0A04, 0, 0x20, 0x0F, 4),
  };
  for (const Bytes& command : setup) EXPECT_EQ(chip.Sw(command), kSwOk);
  if (activate) {
    EXPECT_EQ(chip.Sw(Activate()), kSwOk);
  }
  if (who == Who::kUser) {
    EXPECT_EQ(chip.Sw(Verify(0xF2, CodeFor(kModel, "1234"))), kSwOk);
  }
  if (who == Who::kOfficer) {
    EXPECT_EQ(chip.Sw(Verify(0xF1, CodeFor(kModel, "5937"))), kSwOk);
  }
  return chip;
}

// The condition is the one the setup gave to the object that the operation touches. It is compared
// through Allows(), not sent to the chip.
struct Operation {
  const char* name;
  std::uint8_t condition;
  std::function<std::uint16_t(TestChip&)> run;  // the status word of the guarded command
};

// Selecting must succeed in every PIN state, so a refusal can only come from the command that
// follows.
std::uint16_t OnFile(TestChip& chip, std::uint16_t id, const Bytes& command) {
  EXPECT_EQ(chip.Sw(SelectEf(id)), kSwOk);
  return chip.Sw(command);
}

const std::vector<Operation>& Operations() {
  // CREATE DF needs a fresh challenge from the same chip, so it is fetched inside the operation.
  static const std::vector<Operation> operations = {
      {"read 0A01", 0x0F, [](TestChip& c) { return OnFile(c, 0x0A01, ReadBinary(0, 4)); }},
      {"write 0A01", 0x11, [](TestChip& c) { return OnFile(c, 0x0A01, UpdateBinary(0, {1})); }},
      {"read 0A02", 0x11, [](TestChip& c) { return OnFile(c, 0x0A02, ReadBinary(0, 4)); }},
      {"write 0A02", 0x13, [](TestChip& c) { return OnFile(c, 0x0A02, UpdateBinary(0, {1})); }},
      {"read 0A03", 0x13, [](TestChip& c) { return OnFile(c, 0x0A03, ReadBinary(0, 4)); }},
      {"read 0A04", 0x20, [](TestChip& c) { return OnFile(c, 0x0A04, ReadBinary(0, 4)); }},
      {"create EF", 0x11, [](TestChip& c) { return c.Sw(CreateEf(0x0B00, 0, 0x0F, 0x0F, 4)); }},
      {"create DF", 0x11,
       [](TestChip& c) { return c.Sw(CreateDf(0x1000, 0x0F, 0x0F, c.Send(GetChallenge()).data)); }},
      {"delete EF", 0x13, [](TestChip& c) { return c.Sw(DeleteFile(0x0A01)); }},
      {"write a new key", 0x13,
       [](TestChip& c) { return c.Sw(WriteKey(0x02, 0x0C, {0x00, 0xFF, 0x0F, 0x0F}, Bytes(16, 7))); }},
      {"replace the user PIN", 0x13,
       [](TestChip& c) {
         return c.Sw(WriteKey(0xF2, 0x8A, {0x11, 0x66, 0x0F, 0x13}, CodeFor(kModel, "1")));
       }},
      {"replace the officer PIN", 0x1F,
       [](TestChip& c) {
         // The officer may write to the key file (0x13), yet this must fail for the officer too:
         // for an existing key its own condition counts, here 0x1F.
         return c.Sw(WriteKey(0xF1, 0x8A, {0x13, 0xFF, 0x0F, 0x1F}, CodeFor(kModel, "1")));
       }},
  };
  return operations;
}

class AccessTest : public ::testing::TestWithParam<Who> {};

TEST_P(AccessTest, NothingIsEnforcedBeforeActivation) {
  for (const Operation& op : Operations()) {
    // A new chip for each operation, since deleting 0A01 or replacing a PIN would change the
    // outcome of later ones.
    TestChip chip = PreparedChip(false, GetParam());
    EXPECT_EQ(op.run(chip), kSwOk) << op.name;
  }
}

TEST_P(AccessTest, ActivatedChipAllowsExactlyWhatTheConditionNames) {
  for (const Operation& op : Operations()) {
    TestChip chip = PreparedChip(true, GetParam());
    // Taken after the setup and the VERIFY, so a difference can only come from the operation. A
    // refused command must leave the whole image as it was.
    const TokenImage before = chip.image;
    const bool allowed = Allows(op.condition, GetParam());
    EXPECT_EQ(op.run(chip), allowed ? kSwOk : kSwSecurityNotSatisfied) << op.name;
    if (!allowed) {
      EXPECT_EQ(chip.image, before) << op.name << ": refused but changed";
    }
  }
}

std::string PinStateName(const ::testing::TestParamInfo<Who>& param) {
  return kWhoNames[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(EachPinState, AccessTest, ::testing::Values(Who::kNobody, Who::kUser, Who::kOfficer),
                         PinStateName);

}  // namespace
}  // namespace tokensim::testing