// What each model offers: GET DATA tags 0x0B (longest command, and the sign of the HID
// channel) and 0x0E (block ciphers), and which cipher and RSA commands each model takes.
// "Taken" means the chip answers anything but 6D00 (no such instruction) and 6A81 (not
// on this model, or a cipher the chip does not offer), or 6700 on model 1 for a command
// longer than it takes.
#include <gtest/gtest.h>

#include <algorithm>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

struct TokenKind {
  const char* name;
  int model;
  bool hid_channel;
  std::optional<std::uint8_t> capability;
};
const TokenKind kModel1 = {"model 1", 1, false, std::nullopt};
const TokenKind kModel2 = {"model 2", 2, false, std::nullopt};
const TokenKind kModel3 = {"model 3", 3, false, 0x03};
const TokenKind kModel4 = {"model 4", 4, true, 0x03};
const TokenKind kModel4NoHid = {"model 4 without HID", 4, false, 0x03};
const TokenKind kModel4Ssf33Only = {"model 4, SSF33 only", 4, true, 0x01};
const TokenKind kModel4Scb2Only = {"model 4, SCB2 only", 4, true, 0x02};

TestChip ChipOf(const TokenKind& kind) {
  TestChip chip(kind.model);
  chip.image.hid_channel = kind.hid_channel;
  chip.image.cipher_capability = kind.capability;
  Format(chip);
  return chip;
}

TEST(ModelRules, FactoryTokensOfEachModel) {
  struct Case {
    int model;
    bool hid_channel;
    std::optional<std::uint8_t> capability;
  };
  const Case cases[] = {{1, false, std::nullopt}, {2, false, std::nullopt}, {3, false, 0x03}, {4, true, 0x03}};
  for (const Case& c : cases) {
    const TokenImage image = MakeBlankToken(c.model, Serial{}, false);
    EXPECT_EQ(image.hid_channel, c.hid_channel) << "model " << c.model;
    EXPECT_EQ(image.cipher_capability, c.capability) << "model " << c.model;
  }
}

TEST(ModelRules, GetDataAnswers) {
  struct Case {
    TokenKind kind;
    Bytes max_command, capability;  // empty: 6A88
  };
  const Case cases[] = {
      {kModel1, Hex("00 80"), {}},
      {kModel2, Hex("00 C8"), {}},
      {kModel3, Hex("00 FF"), Hex("03")},
      {kModel4, Hex("00 F9"), Hex("03")},
      {kModel4NoHid, Hex("00 FF"), Hex("03")},
      {kModel4Ssf33Only, Hex("00 F9"), Hex("01")},
  };
  for (const Case& c : cases) {
    TestChip chip = ChipOf(c.kind);
    EXPECT_EQ(chip.Send(GetData(0x0B)).data, c.max_command) << c.kind.name;
    const Response capability = chip.Send(GetData(0x0E, 1));
    EXPECT_EQ(capability.sw, c.capability.empty() ? kSwDataNotFound : kSwOk) << c.kind.name;
    EXPECT_EQ(capability.data, c.capability) << c.kind.name;
  }
}

// Every chip gives its serial number, formatted or blank, before any PIN: a host reads it
// to tell keys apart. Le must be 8, as for every GET DATA value.
TEST(ModelRules, SerialNumberOnEveryModel) {
  const Serial serial = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  for (int model = 1; model <= 4; ++model) {
    for (const bool formatted : {false, true}) {
      TestChip chip(model, /*answer61xx=*/model == 2);
      chip.image.serial = serial;
      if (formatted) Format(chip);
      const Response answer = chip.Send(GetData(0x01, 8));
      EXPECT_EQ(answer.sw, kSwOk) << "model " << model;
      EXPECT_EQ(answer.data, Bytes(serial.begin(), serial.end())) << "model " << model;
      EXPECT_EQ(chip.Sw(GetData(0x01, 4)), 0x6C08) << "model " << model;
    }
  }
}

// A model-4 chip without the HID channel takes what a model-3 chip takes.
TEST(ModelRules, LongestCommandIsEnforcedAsReported) {
  for (const TokenKind& kind : {kModel4, kModel4NoHid}) {
    TestChip chip = ChipOf(kind);
    const Bytes reported = chip.Send(GetData(0x0B)).data;
    ASSERT_EQ(reported.size(), 2u);
    const std::size_t longest = std::size_t{reported[0]} << 8 | reported[1];
    ASSERT_EQ(chip.Sw(CreateEf(0x0E01, 0, 0x0F, 0x0F, 300)), kSwOk);
    EXPECT_EQ(chip.Sw(UpdateBinary(0, Bytes(longest - 5, 1))), kSwOk) << kind.name;
    EXPECT_EQ(chip.Sw(UpdateBinary(0, Bytes(longest - 4, 1))), kSwWrongLength) << kind.name;
  }
}

bool Taken(int model, std::uint16_t sw) {
  if (model == 1 && sw == kSwWrongLength) return false;
  return sw != kSwInsNotSupported && sw != kSwFunctionNotSupported;
}

TEST(ModelRules, CommandsEachModelTakes) {
  const Bytes host_parts = HostRsaKey().ExponentAndModulus();
  struct Case {
    const char* command;
    Bytes bytes;
    std::vector<TokenKind> taken_by;  // every other kind refuses it
  };
  // Model 1 is in no list: it has none of these instructions, and most of the commands
  // are longer than the 128 bytes it takes (6700).
  const std::vector<TokenKind> all = {kModel1, kModel2, kModel3, kModel4, kModel4Ssf33Only, kModel4Scb2Only};
  const Case cases[] = {
      {"DES",
       Apdu(0x80, 0xF8, 0x00, 0x02, Bytes(8, 1)),
       {kModel2, kModel3, kModel4, kModel4Ssf33Only, kModel4Scb2Only}},
      {"RSA key pair",
       Apdu(0x80, 0x46, 0x00, 0x00, Hex("0A 02 0A 01")),
       {kModel2, kModel3, kModel4, kModel4Ssf33Only, kModel4Scb2Only}},
      {"SSF33 new key, wrapped", Apdu(0x90, 0xF2, 0x00, 0x00, host_parts), {kModel3, kModel4, kModel4Ssf33Only}},
      {"SSF33 import by short id", Apdu(0x90, 0xF2, 0x01, 0x02, Bytes(128, 1)), {kModel3}},
      {"SSF33 load", Apdu(0x90, 0xF2, 0x02, 0x00, Bytes(16, 1)), {kModel3}},
      {"SSF33 generate", Hex("90 F2 03 00 00"), {kModel4, kModel4Ssf33Only}},
      {"SSF33 export, wrapped", Apdu(0x90, 0xF2, 0x04, 0x00, host_parts), {kModel4, kModel4Ssf33Only}},
      {"SSF33 import by file", Apdu(0x80, 0xEE, 0x0A, 0x02, Bytes(128, 1)), {kModel4, kModel4Ssf33Only}},
      {"SSF33 clear", Hex("90 F2 06 00 00"), {kModel3, kModel4, kModel4Ssf33Only}},
      {"SSF33 export to file", Apdu(0x90, 0xF2, 0x0A, 0x00, Hex("0A 01")), {kModel4, kModel4Ssf33Only}},
      {"SSF33 export installed", Apdu(0x90, 0xF2, 0x0B, 0x00, Hex("0A 01 05")), {kModel4, kModel4Ssf33Only}},
      {"SSF33 install wrapped", Apdu(0x90, 0xF2, 0x0C, 0x00, Bytes(131, 1)), {kModel4, kModel4Ssf33Only}},
      {"SSF33 install current", Apdu(0x90, 0xF0, 0x00, 0x00, {0x05}), {kModel4, kModel4Ssf33Only}},
      {"SSF33 bulk", Apdu(0x90, 0xF4, 0x01, 0x00, Bytes(16, 1)), {kModel3, kModel4, kModel4Ssf33Only}},
      {"SCB2 load", Apdu(0x90, 0xFC, 0x02, 0x00, Bytes(32, 1)), {kModel3}},
      {"SCB2 generate", Hex("90 FC 03 00 00"), {kModel4, kModel4Scb2Only}},
      {"SCB2 export, wrapped", Apdu(0x90, 0xFC, 0x04, 0x00, host_parts), {kModel3, kModel4, kModel4Scb2Only}},
      {"SCB2 import", Apdu(0x90, 0xFC, 0x05, 0x00, Bytes(130, 1)), {kModel3, kModel4, kModel4Scb2Only}},
      {"SCB2 clear", Hex("90 FC 06 00 00"), {kModel3, kModel4, kModel4Scb2Only}},
      {"SCB2 export to file", Apdu(0x90, 0xFC, 0x0A, 0x00, Hex("0A 01")), {kModel4, kModel4Scb2Only}},
      {"SCB2 export installed", Apdu(0x90, 0xFC, 0x0B, 0x00, Hex("0A 01 05")), {kModel4, kModel4Scb2Only}},
      {"SCB2 install wrapped", Apdu(0x90, 0xFC, 0x0C, 0x00, Bytes(131, 1)), {kModel4, kModel4Scb2Only}},
      {"SCB2 install current", Apdu(0x90, 0xEC, 0x00, 0x00, {0x05}), {kModel4, kModel4Scb2Only}},
      {"SCB2 bulk", Apdu(0x90, 0xF6, 0x81, 0x00, Bytes(16, 1)), {kModel3, kModel4, kModel4Scb2Only}},
  };
  for (const Case& c : cases) {
    for (const TokenKind& kind : all) {
      TestChip chip = ChipOf(kind);
      const bool expected =
          std::any_of(c.taken_by.begin(), c.taken_by.end(), [&](const TokenKind& k) { return k.name == kind.name; });
      const std::uint16_t sw = chip.Sw(c.bytes);
      EXPECT_EQ(Taken(kind.model, sw), expected) << c.command << " on " << kind.name << ": " << std::hex << sw;
    }
  }
}

// For a 32-byte SCB2 key on model 3 the chip takes 90 FC 02 00 20; the SSF33 header
// with 32 bytes behind a length byte of 16 is not a well-formed command.
TEST(ModelRules, Scb2KeyUnderTheSsf33LoadHeaderIsRefused) {
  TestChip chip = ChipOf(kModel3);
  EXPECT_EQ(chip.Sw(Hex("90 F2 02 00 10") + Bytes(32, 1)), kSwWrongLength);
  EXPECT_EQ(chip.Sw(Hex("90 FC 02 00 20") + Bytes(32, 1)), kSwOk);
}

}  // namespace
}  // namespace tokensim::testing