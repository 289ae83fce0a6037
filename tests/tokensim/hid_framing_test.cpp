// The chip's HID channel: extended commands (header, 00 and a 2-byte length, or
// 00 00 00 and a 2-byte length for SCB2 bulk) of up to 1792 data bytes, results without
// Le, and 61xx with GET RESPONSE for results that fit a 255-byte reply.
#include <gtest/gtest.h>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

// The two 8-byte halves differ on purpose: with equal halves, two-key triple DES gives the same
// result as single DES, and a mix-up of the two would go unnoticed.
const Bytes kDesKey = Hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");

Bytes Pattern(std::size_t length) {
  Bytes bytes(length);
  // The term i * 7 repeats every 256 bytes, so i / 256 shifts each run by one: byte 0 is 0 and
  // byte 256 is 1. Chunks of a long command that were swapped or repeated would therefore show in
  // the result.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

TestChip HidChip(bool answer61xx = false) {
  TestChip chip(4, answer61xx);
  Format(chip);
  // The key is written over the APDU channel under identifier 0x02, the number HidDes names in the
  // last byte of its header. The two must stay the same.
  EXPECT_EQ(chip.Sw(WriteKey(0x02, 0x0C, {0x00, 0xFF, 0x0F, 0x0F}, kDesKey)), kSwOk);
  return chip;
}

Bytes HidDes(const Bytes& data) { return HidCommand(0x80, 0xF8, 0x00, 0x02, data); }

TEST(HidFraming, DesTakesUpTo1792BytesInOneCommand) {
  struct Case {
    std::size_t length;
    std::uint16_t sw;
  };
  // 1800 is a whole number of 8-byte blocks, so its size alone gets it refused; 12 is well under
  // the limit but isn't a multiple of 8.
  const Case cases[] = {{8, kSwOk}, {136, kSwOk}, {1792, kSwOk}, {1800, kSwWrongLength}, {12, kSwWrongLength}};
  TestChip chip = HidChip();
  for (const Case& c : cases) {
    const Bytes plain = Pattern(c.length);
    const Response response = chip.SendHid(HidDes(plain));
    EXPECT_EQ(response.sw, c.sw) << c.length;
    if (c.sw == kSwOk) {
      EXPECT_EQ(response.data, ReferenceEcb("DES-EDE-ECB", kDesKey, plain, true)) << c.length;
    }
  }
}

TEST(HidFraming, MalformedExtendedCommandsAreRefused) {
  const Bytes data = Pattern(16);
  struct Case {
    const char* name;
    Bytes command;
  };
  // The declared length 00 10 is 16, which DES would accept, so the framing is what fails. The
  // last two cases swap the bulk formats: SCB2 needs three zeros before its length and SSF33 needs
  // one.
  const Case cases[] = {
      {"length says 16, 15 bytes follow", Hex("80 F8 00 02 00 00 10") + Pattern(15)},
      {"length says 16, 17 bytes follow", Hex("80 F8 00 02 00 00 10") + Pattern(17)},
      {"no zero before the length", Hex("80 F8 00 02 01 00 10") + data},
      {"header and one length byte", Hex("80 F8 00 02 00 10")},
      {"short APDU with data", Apdu(0x80, 0xF8, 0x00, 0x02, data)},
      {"SCB2 bulk with one zero", HidCommand(0x90, 0xF6, 0x01, 0x00, data, 1)},
      {"SSF33 bulk with three zeros", HidCommand(0x90, 0xF4, 0x01, 0x00, data, 3)},
  };
  TestChip chip = HidChip();
  for (const Case& c : cases) EXPECT_EQ(chip.SendHid(c.command).sw, kSwWrongLength) << c.name;
}

// Each family's current key, set on the APDU channel, runs 1792-byte blocks on the HID
// channel, which another session (the HID device) sees.
TEST(HidFraming, BulkCiphersUseTheirLengthFields) {
  struct Case {
    const char* name;
    Bytes generate;
    std::uint8_t bulk_ins;
    std::size_t zeros;
    const char* reference;
  };
  const HostRsaKey host;
  const Case cases[] = {
      {"SSF33", Apdu(0x90, 0xF2, 0x00, 0x00, host.ExponentAndModulus()), 0xF4, 1, "AES-128-ECB"},
      {"SCB2", Apdu(0x90, 0xFC, 0x04, 0x00, host.ExponentAndModulus()), 0xF6, 3, "AES-256-ECB"},
  };
  TestChip chip = HidChip();
  for (const Case& c : cases) {
    // The command carries the host's public key and the answer holds the new key wrapped for it.
    // Unwrapping tells the test which key the chip will use, so it can compute the expected
    // ciphertext itself.
    const Bytes key = host.Unwrap(chip.Send(c.generate).data);
    ASSERT_FALSE(key.empty()) << c.name;
    // Ends the session that generated the key. The bulk commands below work only if the current
    // key is kept by the chip and not by the session.
    chip.PowerCycle();
    const Bytes plain = Pattern(1792);
    const Response encrypted = chip.SendHid(HidCommand(0x90, c.bulk_ins, 0x01, 0x00, plain, c.zeros));
    ASSERT_EQ(encrypted.sw, kSwOk) << c.name;
    EXPECT_EQ(encrypted.data, ReferenceEcb(c.reference, key, plain, true)) << c.name;
    // The third header byte selects the direction: 0x01 encrypted above and 0x81 decrypts here, so
    // the original pattern must come back.
    EXPECT_EQ(chip.SendHid(HidCommand(0x90, c.bulk_ins, 0x81, 0x00, encrypted.data, c.zeros)).data, plain) << c.name;
  }
}

// A T=0 chip holds back what fits a 255-byte reply with its status word: up to 253 bytes.
TEST(HidFraming, HeldBackResultsComeWithGetResponse) {
  struct Case {
    bool answer61xx;
    std::size_t length;
    std::uint16_t first_sw;
  };
  // 248 is the largest multiple of 8 within the 253-byte bound, and its status 61F8 carries that
  // length. At 256 the result no longer fits, so even a 61xx chip returns it at once.
  const Case cases[] = {{true, 8, 0x6108}, {true, 248, 0x61F8}, {true, 256, kSwOk}, {false, 248, kSwOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " bytes" << (c.answer61xx ? ", 61xx chip" : ""));
    TestChip chip = HidChip(c.answer61xx);
    const Bytes expected = ReferenceEcb("DES-EDE-ECB", kDesKey, Pattern(c.length), true);
    const Response first = chip.SendHid(HidDes(Pattern(c.length)));
    ASSERT_EQ(first.sw, c.first_sw);
    if (first.sw == kSwOk) {
      EXPECT_EQ(first.data, expected);
      continue;
    }
    EXPECT_TRUE(first.data.empty());
    // GET RESPONSE goes over the same HID channel as a short command without data, asking for the
    // announced length.
    const Response fetched = chip.SendHid(Apdu(0x00, 0xC0, 0x00, 0x00, {}, c.length));
    EXPECT_EQ(fetched.sw, kSwOk);
    EXPECT_EQ(fetched.data, expected);
  }
}

TEST(HidFraming, ShortCommandsWithoutDataPass) {
  TestChip chip = HidChip();
  // 00 F9 is 249, the same command limit that model 4 reports on the APDU channel, although HID
  // commands may be far longer.
  EXPECT_EQ(chip.SendHid(GetData(0x0B)).data, Hex("00 F9"));
  EXPECT_EQ(chip.SendHid(Hex("90 F2 06 00 00")).sw, kSwOk);
}

TEST(HidFraming, OnlyChipsWithTheChannelAnswer) {
  TestChip model3(3);
  TestChip without_hid(4);
  // Switching the flag off on a model 4 shows that the flag decides, not the model number alone.
  without_hid.image.hid_channel = false;
  // The loop goes over pointers because a braced list of TestChip objects would hold copies.
  for (TestChip* chip : {&model3, &without_hid}) {
    Format(*chip);
    EXPECT_EQ(chip->SendHid(GetData(0x0B)).sw, kSwFunctionNotSupported) << "model " << chip->image.model;
  }
}

}  // namespace
}  // namespace tokensim::testing