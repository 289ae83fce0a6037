// A blank chip of each model takes the format sequence and comes out as the host
// expects: files, label, PIN keys, activation and the GET DATA answers.
#include <gtest/gtest.h>

#include <tuple>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

struct ModelFacts {
  int model;
  std::size_t max_command;  // decided for the chip: GET DATA tag 0x0B
  std::size_t used_after_format;  // 16-byte header per directory and file, plus file sizes
};
constexpr ModelFacts kModels[] = {
    {1, 128, 16 + (16 + 8960) + (16 + 255) + (16 + 200)},
    {2, 200, 16 + (16 + 8960) + (16 + 255)},
    {3, 255, 16 + (16 + 8960) + (16 + 255)},
    {4, 249, 16 + (16 + 8960) + (16 + 255)},
};
constexpr std::size_t kCapacity = 32768;

std::size_t BigEndian(const Bytes& b) { return b.size() == 2 ? std::size_t{b[0]} << 8 | b[1] : 0xFFFFFF; }

class FormatTest : public ::testing::TestWithParam<std::tuple<ModelFacts, bool>> {
 protected:
  const ModelFacts& facts() const { return std::get<0>(GetParam()); }
  TestChip chip{facts().model, std::get<1>(GetParam())};
};

TEST_P(FormatTest, BlankChipTakesTheFormatSequence) {
  EXPECT_EQ(chip.Send(GetData(0x03)).data, Hex("00 01")) << "blank, nothing verified";
  EXPECT_EQ(BigEndian(chip.Send(GetData(0x02)).data), kCapacity);
  Format(chip);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(chip.Send(GetData(0x03)).data, Hex("02 01")) << "activated, nothing verified";
  EXPECT_EQ(BigEndian(chip.Send(GetData(0x02)).data), kCapacity - facts().used_after_format);
  EXPECT_EQ(BigEndian(chip.Send(GetData(0x0B)).data), facts().max_command);

  // The label file: free to read, 2-byte length then the label.
  ASSERT_EQ(chip.Sw(SelectEf(0xFF02)), kSwOk);
  EXPECT_EQ(chip.Send(ReadBinary(0, 10)).data, Hex("00 08 48 79 64 64 59 78 6D 6E")) << "length, then \"HyddYxmn\"";

  // All three PIN keys carry the codes of the reference vectors.
  EXPECT_EQ(chip.Sw(Verify(0xF1, CodeFor(facts().model, "5937"))), kSwOk);
  EXPECT_EQ(chip.Sw(Verify(0xF2, CodeFor(facts().model, "1234"))), kSwOk);
  EXPECT_EQ(chip.Sw(Verify(0xF3, CodeFor(facts().model, "902817"))), kSwOk);
  EXPECT_EQ(chip.Send(GetData(0x03)).data, Hex("02 0E"));
}

TEST_P(FormatTest, SoftwareKeyTableOnlyOnModel1) {
  Format(chip);
  ASSERT_FALSE(HasFailure());
  if (facts().model != 1) {
    EXPECT_EQ(chip.Sw(SelectEf(0xFF03)), kSwFileNotFound);
    return;
  }
  ASSERT_EQ(chip.Sw(SelectEf(0xFF03)), kSwOk);
  EXPECT_EQ(chip.Send(ReadBinary(0, 200)).data, Bytes(200, 0xFF));
}

// Formatting needs a blank chip: a second CREATE MF is refused and changes nothing.
TEST_P(FormatTest, SecondFormatIsRefused) {
  Format(chip);
  const TokenImage formatted = chip.image;
  EXPECT_EQ(chip.Sw(FormatCommands(facts().model).front()), kSwFileExists);
  EXPECT_EQ(chip.image, formatted);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<ModelFacts, bool>>& param) {
  return "Model" + std::to_string(std::get<0>(param.param).model) + (std::get<1>(param.param) ? "T0" : "T1");
}

INSTANTIATE_TEST_SUITE_P(AllModels, FormatTest, ::testing::Combine(::testing::ValuesIn(kModels), ::testing::Bool()),
                         CaseName);

}  // namespace
}  // namespace tokensim::testing