// The image file: a formatted chip survives EncodeImage/DecodeImage unchanged, images
// written before the file system existed still load, and damaged images give an error.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

// The container, written here from its description: "VXKTOKEN", version 1, body length
// (4 bytes), body of TLV records (tag 2 bytes, length 4 bytes), SHA-256 of all before.
Bytes Tlv(std::uint16_t tag, const Bytes& value) {
  // Tag and length are written big-endian, and the length counts the value alone: Tlv(5, {1})
  // gives 00 05 00 00 00 01 01.
  const auto n = static_cast<std::uint32_t>(value.size());
  return Bytes{static_cast<std::uint8_t>(tag >> 8), static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(n >> 24),
               static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)} +
         value;
}

Bytes U16(std::uint16_t v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; }

Bytes Seal(const Bytes& body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  Bytes out = Bytes{'V',
                    'X',
                    'K',
                    'T',
                    'O',
                    'K',
                    'E',
                    'N',
                    1,
                    static_cast<std::uint8_t>(n >> 24),
                    static_cast<std::uint8_t>(n >> 16),
                    static_cast<std::uint8_t>(n >> 8),
                    static_cast<std::uint8_t>(n)} +
              body;
  Bytes digest(SHA256_DIGEST_LENGTH);
  SHA256(out.data(), out.size(), digest.data());
  return out + digest;
}

// What images held before there was a file system: model 2, serial, ATR, 61xx flag.
Bytes ChipRecords(std::uint8_t model = 2) {
  // The ATR is chosen to fit the model, and the final 0 is the 61xx flag, matching the false that
  // the tests pass to MakeBlankToken.
  return Tlv(1, {model}) + Tlv(2, Bytes(8, 0x11)) + Tlv(3, AtrForModel(model)) + Tlv(4, {0});
}

Bytes File(std::uint16_t id, std::uint8_t type, const Bytes& contents, std::uint8_t short_id = 0) {
  // Tags have a meaning per level: 5 is a file inside a directory, the contents inside a file and
  // the activation flag at the top level. Within the file, 1 to 4 are the identifier, type, short
  // identifier and access conditions.
  return Tlv(5, Tlv(1, U16(id)) + Tlv(2, {type}) + Tlv(3, {short_id}) + Tlv(4, {0x0F, 0x0F}) + Tlv(5, contents));
}
Bytes Mf(const Bytes& inside = {}, const Bytes& name = Hex("11 22 33 44 55")) {
  // The MF has no parent field, tag 2, but carries a name in tag 4. Its files are nested in the
  // record through the inside argument.
  return Tlv(6, Tlv(1, U16(0x3F00)) + Tlv(3, {0x0F, 0x13}) + Tlv(4, name) + inside);
}
Bytes Df(std::uint16_t id, std::uint16_t parent, const Bytes& inside = {}) {
  // Directories aren't nested in each other's records: each is a top-level record that names its
  // parent in tag 2, so the order of records matters and a parent can be missing.
  return Tlv(6, Tlv(1, U16(id)) + Tlv(2, U16(parent)) + Tlv(3, {0x0F, 0x0F}) + inside);
}
Bytes Key(std::uint8_t id, std::uint8_t type, const Bytes& attributes, const Bytes& value) {
  // Keys are top-level records as well, although the chip counts them against the key file in the
  // MF.
  return Tlv(7, Tlv(1, {id}) + Tlv(2, {type}) + Tlv(3, attributes) + Tlv(4, value));
}
// The size is the room for keys, so a test can pass a small one, such as 10, to make a single PIN
// key too large.
Bytes KeyFile(std::size_t size = 8960) { return File(0xFF01, 9, Bytes(size, 0)); }
// The defaults describe a key the decoder accepts, so a test spoils one property at a time. In the
// second attribute byte the high half is the number of tries allowed and the low half the tries
// left: FF is 15 of 15, while 3F claims 15 left of 3.
Bytes UserPin(const Bytes& attributes = Hex("11 FF 0F 13"), std::size_t length = 6) {
  return Key(0xF2, 0x8A, attributes, Bytes(length, 1));
}

TEST(ImageCodec, FormattedChipRoundTrips) {
  for (int model = 1; model <= 4; ++model) {
    // Even models get the 61xx setting and odd ones don't, so both values of the flag go through
    // the codec.
    TestChip chip(model, model % 2 == 0);
    Format(chip);
    // The wrong PIN is deliberate: 63CE means 14 tries are left, so the image holds a counter that
    // differs from its starting value and has to survive the round trip.
    ASSERT_EQ(chip.Sw(Verify(0xF2, CodeFor(model, "1"))), 0x63CE);
    ASSERT_EQ(chip.Sw(WriteKey(0x02, 0x0C, {0x00, 0xFF, 0x0F, 0x0F}, Bytes(16, 0x42))), kSwOk);
    ASSERT_EQ(chip.Sw(CreateEf(0xEF01, 0, 0x0F, 0x0F, 2560)), kSwOk);
    ASSERT_EQ(chip.Sw(UpdateBinary(100, Hex("01 02 03"))), kSwOk);
    // Creating the directory makes it current, so the next EF lands inside it and the image gets a
    // file below a DF, with a short identifier as well.
    ASSERT_EQ(chip.Sw(CreateDf(0x1000, 0x0F, 0x13, chip.Send(GetChallenge()).data)), kSwOk);
    ASSERT_EQ(chip.Sw(CreateEf(0x0001, 10, 0x0F, 0x11, 146, 1)), kSwOk);

    const Bytes encoded = EncodeImage(chip.image);
    const DecodedImage decoded = DecodeImage(encoded);
    ASSERT_TRUE(decoded.image) << "model " << model << ": " << decoded.error;
    EXPECT_EQ(*decoded.image, chip.image) << "model " << model;
    // Encoding the decoded image again must give the same bytes, which also catches a field that
    // the comparison of images would miss.
    EXPECT_EQ(EncodeImage(*decoded.image), encoded) << "model " << model;
  }
}

TEST(ImageCodec, ImageFromBeforeTheFileSystemIsABlankChip) {
  const DecodedImage decoded = DecodeImage(Seal(ChipRecords()));
  ASSERT_TRUE(decoded.image) << decoded.error;
  Serial serial;
  // Must repeat the eight 0x11 bytes that ChipRecords writes, or the comparison with the blank
  // token fails.
  serial.fill(0x11);
  EXPECT_EQ(*decoded.image, MakeBlankToken(2, serial, false));
}

// Images from before the ciphers and the HID channel get the model's factory settings.
TEST(ImageCodec, ImagesWithoutCipherRecordsGetFactorySettings) {
  Serial serial;
  serial.fill(0x11);
  for (std::uint8_t model = 1; model <= 4; ++model) {
    const DecodedImage decoded = DecodeImage(Seal(ChipRecords(model)));
    ASSERT_TRUE(decoded.image) << decoded.error;
    // The model is a std::uint8_t, which a stream would print as a character, hence the conversion
    // to int.
    EXPECT_EQ(*decoded.image, MakeBlankToken(model, serial, false)) << "model " << int{model};
  }
}

TEST(ImageCodec, CipherStateAndChannelRoundTrip) {
  struct Case {
    int model;
    bool hid_channel;
    std::optional<std::uint8_t> capability;
    std::size_t ssf33_key, scb2_key;  // lengths of the current keys, 0 for none
  };
  // A capability of 0x00 and no capability at all are different states, and the codec has to keep
  // them apart. The first case also switches off the channel on a model 4, so a decoder that fell
  // back to the factory setting would fail.
  const Case cases[] = {{4, false, 0x02, 16, 0}, {4, true, std::nullopt, 0, 32}, {3, false, 0x00, 16, 32}};
  for (const Case& c : cases) {
    TokenImage image = MakeBlankToken(c.model, Serial{}, false);
    image.hid_channel = c.hid_channel;
    image.cipher_capability = c.capability;
    // A length of 0 gives an empty key, which stands for no current key.
    image.ssf33_current_key = Bytes(c.ssf33_key, 0x33);
    image.scb2_current_key = Bytes(c.scb2_key, 0xB2);
    const DecodedImage decoded = DecodeImage(EncodeImage(image));
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(*decoded.image, image) << "model " << c.model;
  }
}

TEST(ImageCodec, UnknownRecordsAndFieldsAreSkipped) {
  // Unknown entries sit at three levels: 0x7777 among the top-level records, 0x66 between two
  // files and an empty field 9 inside the key. Known data follows each of them, so the decoder has
  // to step over them by their length and carry on.
  const Bytes body = ChipRecords() + Tlv(0x7777, Hex("01 02")) +
                     Mf(KeyFile() + Tlv(0x66, Hex("05")) + File(0x0001, 0, Hex("AB"))) +
                     Tlv(7, Tlv(1, {0x02}) + Tlv(2, {0x0C}) + Tlv(9, {}) + Tlv(3, Hex("00 FF 0F 0F")) +
                            Tlv(4, Bytes(8, 3)));
  const DecodedImage decoded = DecodeImage(Seal(body));
  ASSERT_TRUE(decoded.image) << decoded.error;
  ASSERT_EQ(decoded.image->directories.size(), 1u);
  EXPECT_EQ(decoded.image->directories[0].files.size(), 2u);
  // The key file comes first in the directory, so the file after the unknown field is at index 1.
  EXPECT_EQ(decoded.image->directories[0].files[1].contents, Hex("AB"));
  EXPECT_EQ(decoded.image->keys.size(), 1u);
}

TEST(ImageCodec, EveryTruncationAndEveryDamagedByteIsRefused) {
  TestChip chip(2);
  Format(chip);
  const Bytes encoded = EncodeImage(chip.image);
  // Runs from an empty input to one byte short of the full image, so cuts fall in the header, the
  // body and the checksum. Each must give an error text as well as no image.
  for (std::size_t length = 0; length < encoded.size(); ++length) {
    const DecodedImage decoded = DecodeImage(std::span(encoded).first(length));
    EXPECT_FALSE(decoded.image) << "cut to " << length;
    EXPECT_FALSE(decoded.error.empty()) << "cut to " << length;
  }
  for (std::size_t at = 0; at < encoded.size(); ++at) {
    Bytes damaged = encoded;
    // Flips one bit in a fresh copy, so each round has a single damaged byte. The positions
    // include the stored checksum itself, which then no longer matches the intact body.
    damaged[at] ^= 0x01;
    EXPECT_FALSE(DecodeImage(damaged).image) << "byte " << at;
  }
}

struct DamagedCase {
  const char* name;
  Bytes body;
  const char* error;  // part of the error text
};

// Damage behind a valid checksum: only the decoder's own checks stand between it and
// the chip.
TEST(ImageCodec, DamagedRecordsBehindAValidChecksumAreRefused) {
  const Bytes header = ChipRecords();
  // Each body departs from a valid one in the way its name says. The first record claims FF FF FF
  // FF, or 4294967295, bytes with one byte behind it, a length that would wrap if added to a
  // 32-bit position. The two 20000-byte files fit one by one but need 40000 of the chip's 32768
  // bytes together.
  const DamagedCase cases[] = {
      {"top-level length beyond the body", header + Hex("00 06 FF FF FF FF 00"), "malformed record"},
      {"file record longer than its directory", header + Tlv(6, Tlv(1, U16(0x3F00)) + Hex("00 05 00 00 01 00")),
       "malformed field"},
      {"file field longer than its file", header + Mf(Tlv(5, Tlv(1, U16(1)) + Hex("00 05 00 00 00 32 AA"))),
       "malformed field"},
      {"key field longer than its key", header + Tlv(7, Tlv(1, {2}) + Hex("00 04 00 00 10 00 01")),
       "malformed field"},
      {"directory identifier of 1 byte", header + Tlv(6, Tlv(1, {0x3F}) + Tlv(3, {0x0F, 0x0F})),
       "bad directory identifier"},
      {"file without contents", header + Mf(Tlv(5, Tlv(1, U16(1)) + Tlv(2, {0}) + Tlv(3, {0}) + Tlv(4, {0x0F, 0x0F}))),
       "file contents missing"},
      {"key attributes of 3 bytes", header + Mf(KeyFile()) + UserPin(Hex("11 FF 0F")), "bad key attributes"},
      {"empty key value", header + Mf(KeyFile()) + UserPin(Hex("11 FF 0F 13"), 0), "bad key value"},
      {"activation flag 2", header + Tlv(5, {2}), "activation flag"},
      {"activated without an MF", header + Tlv(5, {1}), "activated without an MF"},
      {"directory before the MF", header + Df(0x1000, 0x3F00) + Mf(), "not the MF"},
      {"second MF", header + Mf() + Mf(), "second MF"},
      {"MF name of 3 bytes", header + Mf({}, Hex("11 22 33")), "MF name too short"},
      {"DF whose parent is missing", header + Mf() + Df(0x1000, 0x2000), "without its parent"},
      {"DF that is its own parent", header + Mf() + Df(0x1000, 0x1000), "without its parent"},
      {"two DFs with one identifier", header + Mf() + Df(0x1000, 0x3F00) + Df(0x1000, 0x3F00), "two directories"},
      {"unknown file type", header + Mf(File(1, 5, Hex("00"))), "unknown file type"},
      {"short identifier 31", header + Mf(File(1, 0, Hex("00"), 31)), "short identifier"},
      {"two files with one identifier", header + Mf(File(1, 0, Hex("00")) + File(1, 0, Hex("00"))), "two files"},
      {"file named like a directory", header + Mf(File(0x1000, 0, Hex("00"))) + Df(0x1000, 0x3F00),
       "taken by a directory"},
      {"files beyond the chip's memory", header + Mf(File(1, 0, Bytes(20000, 0)) + File(2, 0, Bytes(20000, 0))),
       "exceed the chip's memory"},
      {"keys without a key file", header + Mf() + UserPin(), "without a key file"},
      {"keys beyond the key file", header + Mf(KeyFile(10)) + UserPin(), "exceed the key file"},
      {"PIN code of the wrong length", header + Mf(KeyFile()) + UserPin(Hex("11 FF 0F 13"), 8), "not valid"},
      {"more tries left than allowed", header + Mf(KeyFile()) + UserPin(Hex("11 3F 0F 13")), "not valid"},
      {"two keys with one identifier", header + Mf(KeyFile()) + UserPin() + UserPin(), "two keys"},
      {"HID flag 2", ChipRecords(4) + Tlv(8, {2}), "HID channel flag"},
      {"HID channel on model 2", header + Tlv(8, {1}), "HID channel on a model other than 4"},
      {"capability of 2 bytes", ChipRecords(4) + Tlv(9, Hex("03 00")), "longer than 1 byte"},
      {"capability on model 2", header + Tlv(9, {3}), "cipher capability on a model"},
      {"SSF33 key of 15 bytes", ChipRecords(4) + Tlv(10, Bytes(15, 1)), "key has a bad length"},
      {"SCB2 key of 16 bytes", ChipRecords(4) + Tlv(11, Bytes(16, 1)), "key has a bad length"},
      {"SSF33 key on model 2", header + Tlv(10, Bytes(16, 1)), "block-cipher key on a model"},
  };
  for (const DamagedCase& c : cases) {
    const DecodedImage decoded = DecodeImage(Seal(c.body));
    EXPECT_FALSE(decoded.image) << c.name;
    // Comparing part of the error text shows that the intended check refused the image, and not
    // another one that happened to come first.
    EXPECT_NE(decoded.error.find(c.error), std::string::npos) << c.name << ": " << decoded.error;
  }
}

// Each of these stops at a bound long before the checks that compare records pairwise.
TEST(ImageCodec, HostileCountsStopEarly) {
  Bytes many_files;
  for (int i = 0; i < 3000; ++i) {
    // The files have distinct identifiers and no contents, so neither a duplicate nor their data
    // can stop the decoder. Their headers alone would take 3000 * 16 = 48000 bytes, more than the
    // chip has.
    const Bytes file = File(static_cast<std::uint16_t>(i), 0, {});
    many_files.insert(many_files.end(), file.begin(), file.end());
  }
  Bytes many_keys;
  const Bytes key = Key(0x02, 0x0C, Hex("00 FF 0F 0F"), Bytes(8, 1));
  // All 10000 keys share one identifier, so a check for duplicates would also refuse them.
  // Expecting "keys exceed" proves that the size bound comes first: the values alone need 80000
  // bytes against the key file's 8960.
  for (int i = 0; i < 10000; ++i) many_keys.insert(many_keys.end(), key.begin(), key.end());
  EXPECT_NE(DecodeImage(Seal(ChipRecords() + Mf(many_files))).error.find("more files"), std::string::npos);
  EXPECT_NE(DecodeImage(Seal(ChipRecords() + Mf(KeyFile()) + many_keys)).error.find("keys exceed"),
            std::string::npos);
}

}  // namespace
}  // namespace tokensim::testing