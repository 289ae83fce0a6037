// DES on the chip (80 F8): single DES for 8-byte keys, two-key triple DES for 16-byte
// keys, ECB, with keys that WRITE KEY stored; answers checked against OpenSSL and the
// reference vectors.
#include <gtest/gtest.h>

#include "chip_harness.h"
#include "vectors.h"

namespace vexakey::tokensim::testing {
namespace {

Bytes DesCrypt(bool encrypt, std::uint8_t key_id, const Bytes& data) {
  return Apdu(0x80, 0xF8, encrypt ? 0x00 : 0x01, key_id, data);
}

// The record the host writes for a DES key (first attribute 01 for 8 bytes, 00 for 16).
Bytes DesKey(std::uint8_t id, const Bytes& value, std::uint8_t use_condition = 0x0F) {
  return WriteKey(id, 0x0C, {static_cast<std::uint8_t>(value.size() == 8 ? 0x01 : 0x00), 0xFF, use_condition, 0x0F},
                  value);
}

Bytes Pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 37);
  return bytes;
}

TestChip FormattedChip(int model, bool answer61xx = false) {
  TestChip chip(model, answer61xx);
  Format(chip);
  return chip;
}

struct AnswerCase {
  int model;
  bool answer61xx;
  std::size_t key_length;
  const char* reference_cipher;
  std::size_t data_length;
};

TEST(Des, AnswersMatchOpenSslBothWays) {
  const AnswerCase cases[] = {
      {2, false, 8, "DES-ECB", 8},       {2, false, 16, "DES-EDE-ECB", 128}, {3, true, 8, "DES-ECB", 128},
      {4, false, 16, "DES-EDE-ECB", 64}, {4, true, 16, "DES-EDE-ECB", 8},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << (c.answer61xx ? " (61xx)" : "") << ", key "
                                      << c.key_length << ", data " << c.data_length);
    TestChip chip = FormattedChip(c.model, c.answer61xx);
    const Bytes key = Pattern(c.key_length, 0x11), plain = Pattern(c.data_length, 0x5A);
    ASSERT_EQ(chip.Sw(DesKey(0x02, key)), kSwOk);
    const Response encrypted = chip.Send(DesCrypt(true, 0x02, plain));
    ASSERT_EQ(encrypted.sw, kSwOk);
    EXPECT_EQ(encrypted.data, ReferenceEcb(c.reference_cipher, key, plain, true));
    EXPECT_EQ(chip.Send(DesCrypt(false, 0x02, encrypted.data)).data, plain);
  }
}

TEST(Des, ReferenceVectorsGiveTheRoutersAnswers) {
  const auto vectors = test_support::LoadDesVectors();
  ASSERT_FALSE(vectors.empty());
  TestChip chip = FormattedChip(3);
  for (const auto& v : vectors) {
    ASSERT_EQ(chip.Sw(DesKey(0x02, test_support::FromHex(v.key_hex))), kSwOk) << v.key_text;
    const Response answer = chip.Send(DesCrypt(true, 0x02, Bytes(v.challenge_text.begin(), v.challenge_text.end())));
    EXPECT_EQ(test_support::ToHex(answer.data), v.answer_hex) << v.key_text;
  }
}

TEST(Des, KeyIdentifierSelectsTheKey) {
  TestChip chip = FormattedChip(2);
  const Bytes key_a = Pattern(8, 0x01), key_b = Pattern(16, 0x02), plain = Pattern(16, 0x03);
  ASSERT_EQ(chip.Sw(DesKey(0x02, key_a)), kSwOk);
  ASSERT_EQ(chip.Sw(DesKey(0x07, key_b)), kSwOk);
  EXPECT_EQ(chip.Send(DesCrypt(true, 0x02, plain)).data, ReferenceEcb("DES-ECB", key_a, plain, true));
  EXPECT_EQ(chip.Send(DesCrypt(true, 0x07, plain)).data, ReferenceEcb("DES-EDE-ECB", key_b, plain, true));
}

TEST(Des, RefusedCommands) {
  struct Case {
    const char* name;
    Bytes command;
    std::uint16_t sw;
  };
  const Case cases[] = {
      {"12 bytes", DesCrypt(true, 0x02, Bytes(12, 1)), kSwWrongLength},
      {"no data", Hex("80 F8 00 02 00"), kSwWrongLength},
      {"136 bytes on the APDU channel", DesCrypt(true, 0x02, Bytes(136, 1)), kSwWrongLength},
      {"direction 02", Apdu(0x80, 0xF8, 0x02, 0x02, Bytes(8, 1)), kSwWrongP1P2},
      {"no key 09", DesCrypt(true, 0x09, Bytes(8, 1)), kSwDataNotFound},
      {"user PIN is no DES key", DesCrypt(true, 0xF2, Bytes(8, 1)), kSwDataNotFound},
      {"block-cipher key is no DES key", DesCrypt(true, 0x04, Bytes(8, 1)), kSwDataNotFound},
  };
  TestChip chip = FormattedChip(3);
  ASSERT_EQ(chip.Sw(DesKey(0x02, Pattern(8, 1))), kSwOk);
  ASSERT_EQ(chip.Sw(WriteKey(0x04, 0x13, {0x00, 0xFF, 0x0F, 0x0F}, Bytes(16, 0))), kSwOk);
  for (const Case& c : cases) EXPECT_EQ(chip.Sw(c.command), c.sw) << c.name;
}

TEST(Des, UseConditionHoldsOnceActivated) {
  TestChip chip = FormattedChip(2);
  ASSERT_EQ(chip.Sw(DesKey(0x02, Pattern(16, 1), 0x11)), kSwOk);
  EXPECT_EQ(chip.Sw(DesCrypt(true, 0x02, Bytes(8, 1))), kSwSecurityNotSatisfied);
  ASSERT_EQ(chip.Sw(Verify(0xF2, CodeFor(2, "1234"))), kSwOk);
  EXPECT_EQ(chip.Sw(DesCrypt(true, 0x02, Bytes(8, 1))), kSwOk);
  ASSERT_EQ(chip.Sw(ClearSecurityState()), kSwOk);
  EXPECT_EQ(chip.Sw(DesCrypt(true, 0x02, Bytes(8, 1))), kSwSecurityNotSatisfied);
}

TEST(Des, Model1HasNoDesCommand) {
  TestChip chip = FormattedChip(1);
  ASSERT_EQ(chip.Sw(DesKey(0x02, Pattern(8, 1))), kSwOk);
  EXPECT_EQ(chip.Sw(DesCrypt(true, 0x02, Bytes(8, 1))), kSwInsNotSupported);
}

}  // namespace
}  // namespace tokensim::testing