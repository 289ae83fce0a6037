// The SSF33 and SCB2 families on a model-4 chip: keys generated, loaded, imported,
// exported and installed through RSA key pairs, and the bulk cipher with the current
// key (id 0) or an installed one. A key that comes out wrapped is opened by the test and
// must be the key the bulk cipher uses: AES-128 (SSF33) or AES-256 (SCB2), the chip's
// stand-ins.
#include <gtest/gtest.h>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

constexpr std::uint16_t kPublicFile = 0x0A01, kPrivateFile = 0x0A02, kHostPublicFile = 0x0A03;

Bytes Id(std::uint16_t id) { return {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)}; }

struct Family {
  const char* name;
  std::uint8_t key_ins, bulk_ins, install_ins;
  std::size_t key_length;
  const char* reference;
  std::vector<std::uint8_t> record_types;  // placeholder records of an installed key
  Bytes (*generate_wrapped)(const Bytes& exponent_and_modulus);
  Bytes (*import)(std::uint16_t private_file, const Bytes& blob);  // model 4
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

const Family kFamilies[] = {
    {"SSF33",
     0xF2,
     0xF4,
     0xF0,
     16,
     "AES-128-ECB",
     {0x13},
     [](const Bytes& parts) { return Apdu(0x90, 0xF2, 0x00, 0x00, parts); },
     [](std::uint16_t file, const Bytes& blob) { return Apdu(0x80, 0xEE, Id(file)[0], Id(file)[1], blob); }},
    {"SCB2",
     0xFC,
     0xF6,
     0xEC,
     32,
     "AES-256-ECB",
     {0x14, 0x15},
     [](const Bytes& parts) { return Apdu(0x90, 0xFC, 0x04, 0x00, parts); },
     [](std::uint16_t file, const Bytes& blob) { return Apdu(0x90, 0xFC, 0x05, 0x00, blob + Id(file)); }},
};

Bytes Pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

class BlockCipher : public ::testing::TestWithParam<Family> {
 protected:
  void SetUp() override {
    Format(chip);
    // A key pair of the chip's own, and a public-key file that holds the test's key.
    ASSERT_EQ(chip.Sw(CreateEf(kPublicFile, 10, 0x0F, 0x0F, 146)), kSwOk);
    ASSERT_EQ(chip.Sw(CreateEf(kPrivateFile, 11, 0x0F, 0x0F, 343)), kSwOk);
    ASSERT_EQ(chip.Sw(Apdu(0x80, 0x46, 0x00, 0x00, Id(kPrivateFile) + Id(kPublicFile))), kSwOk);
    ASSERT_EQ(chip.Sw(CreateEf(kHostPublicFile, 10, 0x0F, 0x0F, 146)), kSwOk);
    ASSERT_EQ(chip.Sw(UpdateBinary(0, host.PublicFileImage())), kSwOk);
    ASSERT_EQ(chip.Sw(SelectEf(kPublicFile)), kSwOk);
    chip_key.emplace(HostRsaKey::FromPublicFile(chip.Send(ReadBinary(0, 146)).data));
  }

  const Family& family() const { return GetParam(); }
  Bytes KeyOp(std::uint8_t p1, const Bytes& data = {}) const { return Apdu(0x90, family().key_ins, p1, 0x00, data); }
  Bytes Bulk(bool encrypt, std::uint8_t key_id, const Bytes& data) const {
    return Apdu(0x90, family().bulk_ins, encrypt ? 0x01 : 0x81, key_id, data);
  }
  Bytes Reference(const Bytes& key, const Bytes& data) const {
    return ReferenceEcb(family().reference, key, data, true);
  }
  // The zero-valued records a host writes before it installs a key under key_id.
  void Placeholders(std::uint8_t key_id, std::uint8_t use_condition = 0x0F) {
    for (std::uint8_t type : family().record_types) {
      EXPECT_EQ(chip.Sw(WriteKey(key_id, type, {0x00, 0xFF, use_condition, 0x0F}, Bytes(16, 0x00))), kSwOk);
    }
  }
  // The current key, as the host learns it from a wrapped export.
  Bytes CurrentKey() {
    const Response blob = chip.Send(KeyOp(0x04, host.ExponentAndModulus()));
    EXPECT_EQ(blob.sw, kSwOk);
    return host.Unwrap(blob.data);
  }
  // The bulk cipher must run the key, and decrypt what it encrypts.
  void ExpectBulkRuns(std::uint8_t key_id, const Bytes& key) {
    const Bytes plain = Pattern(48, key_id);
    const Response encrypted = chip.Send(Bulk(true, key_id, plain));
    ASSERT_EQ(encrypted.sw, kSwOk) << "key " << int{key_id};
    EXPECT_EQ(encrypted.data, Reference(key, plain)) << "key " << int{key_id};
    EXPECT_EQ(chip.Send(Bulk(false, key_id, encrypted.data)).data, plain) << "key " << int{key_id};
  }

  TestChip chip{4};
  HostRsaKey host;
  std::optional<HostRsaKey> chip_key;  // the public half of the chip's pair
};

TEST_P(BlockCipher, GeneratedKeyComesBackWrappedAndRunsTheBulkCipher) {
  const Response blob = chip.Send(family().generate_wrapped(host.ExponentAndModulus()));
  ASSERT_EQ(blob.sw, kSwOk);
  ASSERT_EQ(blob.data.size(), 128u);
  const Bytes key = host.Unwrap(blob.data);
  ASSERT_EQ(key.size(), family().key_length);
  ExpectBulkRuns(0, key);
}

TEST_P(BlockCipher, ImportedKeyBecomesTheCurrentKey) {
  const Bytes key = Pattern(family().key_length, 0x40);
  ASSERT_EQ(chip.Sw(family().import(kPrivateFile, chip_key->Wrap(key))), kSwOk);
  ExpectBulkRuns(0, key);
  EXPECT_EQ(CurrentKey(), key);
  // A blob for another key pair opens to nothing, and the current key stays.
  EXPECT_EQ(chip.Sw(family().import(kPrivateFile, host.Wrap(Pattern(family().key_length, 1)))), kSwWrongData);
  ExpectBulkRuns(0, key);
}

TEST_P(BlockCipher, ExportsUnderAHostKeyAndUnderAPublicKeyFileAgree) {
  ASSERT_EQ(chip.Sw(KeyOp(0x03)), kSwOk);  // a new key inside the chip
  const Bytes key = CurrentKey();
  ASSERT_EQ(key.size(), family().key_length);
  EXPECT_EQ(CurrentKey(), key) << "exporting keeps the key";
  const Response blob = chip.Send(KeyOp(0x0A, Id(kHostPublicFile)));
  ASSERT_EQ(blob.sw, kSwOk);
  EXPECT_EQ(host.Unwrap(blob.data), key);
  ExpectBulkRuns(0, key);
  ASSERT_EQ(chip.Sw(KeyOp(0x03)), kSwOk);
  EXPECT_NE(CurrentKey(), key) << "a second generation makes another key";
}

TEST_P(BlockCipher, InstalledKeysOutliveTheCurrentKey) {
  ASSERT_EQ(chip.Sw(KeyOp(0x03)), kSwOk);
  const Bytes current = CurrentKey();
  Placeholders(0x05);
  ASSERT_EQ(chip.Sw(Apdu(0x90, family().install_ins, 0x00, 0x00, {0x05})), kSwOk);
  // An installed key from a blob, opened with the chip's private key.
  const Bytes wrapped_in = Pattern(family().key_length, 0x70);
  Placeholders(0x07);
  ASSERT_EQ(chip.Sw(KeyOp(0x0C, chip_key->Wrap(wrapped_in) + Id(kPrivateFile) + Bytes{0x07})), kSwOk);

  ASSERT_EQ(chip.Sw(KeyOp(0x06)), kSwOk);  // no current key any more
  EXPECT_EQ(chip.Sw(Bulk(true, 0, Bytes(16, 1))), kSwConditionsOfUse);
  ExpectBulkRuns(0x05, current);
  ExpectBulkRuns(0x07, wrapped_in);
  const Response exported = chip.Send(KeyOp(0x0B, Id(kHostPublicFile) + Bytes{0x07}));
  ASSERT_EQ(exported.sw, kSwOk);
  EXPECT_EQ(host.Unwrap(exported.data), wrapped_in);
}

TEST_P(BlockCipher, RefusedCommands) {
  struct Case {
    const char* name;
    Bytes command;
    std::uint16_t sw;
  };
  ASSERT_EQ(chip.Sw(KeyOp(0x03)), kSwOk);
  Placeholders(0x05, 0x11);
  ASSERT_EQ(chip.Sw(Apdu(0x90, family().install_ins, 0x00, 0x00, {0x05})), kSwOk);
  const Case cases[] = {
      {"15 bytes", Bulk(true, 0, Bytes(15, 1)), kSwWrongLength},
      {"240 bytes on the APDU channel", Bulk(true, 0, Bytes(240, 1)), kSwWrongLength},
      {"no key 09", Bulk(true, 0x09, Bytes(16, 1)), kSwDataNotFound},
      {"key 05 without the user PIN", Bulk(true, 0x05, Bytes(16, 1)), kSwSecurityNotSatisfied},
      {"direction 02", Apdu(0x90, family().bulk_ins, 0x02, 0x00, Bytes(16, 1)), kSwWrongP1P2},
      {"install without placeholders", Apdu(0x90, family().install_ins, 0x00, 0x00, {0x09}), kSwDataNotFound},
      {"install under key id 0", Apdu(0x90, family().install_ins, 0x00, 0x00, {0x00}), kSwWrongData},
      {"export of key id 0 as installed", KeyOp(0x0B, Id(kHostPublicFile) + Bytes{0x00}), kSwWrongData},
      {"export under the private-key file", KeyOp(0x0A, Id(kPrivateFile)), kSwFileStructure},
      {"import with the public-key file", family().import(kPublicFile, Bytes(128, 1)), kSwFileStructure},
      {"host key with a 1023-bit modulus", KeyOp(0x04, Hex("00 01 00 01") + Bytes(128, 0x7F)), kSwWrongData},
      {"host key of 131 bytes", KeyOp(0x04, Bytes(131, 0x01)), kSwWrongLength},
      {"sub-function 07", KeyOp(0x07), kSwWrongP1P2},
  };
  for (const Case& c : cases) EXPECT_EQ(chip.Sw(c.command), c.sw) << c.name;
  ASSERT_EQ(chip.Sw(Verify(0xF2, CodeFor(4, "1234"))), kSwOk);
  EXPECT_EQ(chip.Sw(Bulk(true, 0x05, Bytes(16, 1))), kSwOk) << "key 05 with the user PIN";
}

INSTANTIATE_TEST_SUITE_P(Families, BlockCipher, ::testing::ValuesIn(kFamilies),
                         [](const auto& test) { return std::string(test.param.name); });

// Model 3 loads keys as sent and imports by the private-key file's short identifier.
TEST(BlockCipherModel3, KeysLoadedOrImportedRunTheBulkCipher) {
  TestChip chip(3);
  Format(chip);
  const Bytes ssf33 = Pattern(16, 1), scb2 = Pattern(32, 2), imported = Pattern(16, 3);
  ASSERT_EQ(chip.Sw(Apdu(0x90, 0xF2, 0x02, 0x00, ssf33)), kSwOk);
  ASSERT_EQ(chip.Sw(Apdu(0x90, 0xFC, 0x02, 0x00, scb2)), kSwOk);
  const Bytes plain = Pattern(32, 9);
  EXPECT_EQ(chip.Send(Apdu(0x90, 0xF4, 0x01, 0x00, plain)).data, ReferenceEcb("AES-128-ECB", ssf33, plain, true));
  EXPECT_EQ(chip.Send(Apdu(0x90, 0xF6, 0x01, 0x00, plain)).data, ReferenceEcb("AES-256-ECB", scb2, plain, true));

  // The host gives file 0x0A02 the short identifier 2 (its low byte modulo 31).
  ASSERT_EQ(chip.Sw(CreateEf(kPublicFile, 10, 0x0F, 0x0F, 146)), kSwOk);
  ASSERT_EQ(chip.Sw(CreateEf(kPrivateFile, 11, 0x0F, 0x0F, 343, 0x02)), kSwOk);
  ASSERT_EQ(chip.Sw(Apdu(0x80, 0x46, 0x00, 0x00, Id(kPrivateFile) + Id(kPublicFile))), kSwOk);
  ASSERT_EQ(chip.Sw(SelectEf(kPublicFile)), kSwOk);
  const HostRsaKey chip_key = HostRsaKey::FromPublicFile(chip.Send(ReadBinary(0, 146)).data);
  EXPECT_EQ(chip.Sw(Apdu(0x90, 0xF2, 0x01, 0x03, chip_key.Wrap(imported))), kSwFileNotFound) << "short id 3";
  ASSERT_EQ(chip.Sw(Apdu(0x90, 0xF2, 0x01, 0x02, chip_key.Wrap(imported))), kSwOk);
  EXPECT_EQ(chip.Send(Apdu(0x90, 0xF4, 0x01, 0x00, plain)).data, ReferenceEcb("AES-128-ECB", imported, plain, true));
}

}  // namespace
}  // namespace tokensim::testing