// RSA key pairs in key files: GENERATE KEY PAIR (80 46) and the raw public (80 C4) and
// private (80 C6) operations, checked with OpenSSL on the public key read from its file.
#include <gtest/gtest.h>

#include <algorithm>

#include "chip_harness.h"

namespace vexakey::tokensim::testing {
namespace {

constexpr std::uint16_t kPublicFile = 0x0A01, kPrivateFile = 0x0A02;

// File ids travel high byte first: 0x0A01 becomes 0A 01.
Bytes Id(std::uint16_t id) { return {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)}; }

// The private-key file first, then the public-key file.
Bytes Generate(std::uint16_t private_file, std::uint16_t public_file, std::uint8_t p2 = 0x00) {
  return Apdu(0x80, 0x46, 0x00, p2, Id(private_file) + Id(public_file));
}
// The data field is filled by the 128-byte block, so the file id goes into P1 and P2.
Bytes PublicOp(std::uint16_t file, const Bytes& block) { return Apdu(0x80, 0xC4, Id(file)[0], Id(file)[1], block); }
Bytes PrivateOp(std::uint16_t file, const Bytes& block) { return Apdu(0x80, 0xC6, Id(file)[0], Id(file)[1], block); }

// Below any 1024-bit modulus: the top byte is 0.
Bytes Block(std::uint8_t seed) {
  Bytes block(128);
  // The loop starts at 1 and leaves byte 0 at the zero the vector was created with. Seed 1 gives
  // 00 20 21 22 and so on, wrapping at 256; another seed gives another block.
  for (std::size_t i = 1; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(seed * 31 + i);
  return block;
}

TestChip ChipWithKeyFiles(int model, bool answer61xx = false, std::uint8_t private_use = 0x0F) {
  TestChip chip(model, answer61xx);
  Format(chip);
  // With condition 0x0F on both files the tests can generate and use keys without verifying a PIN.
  // Type 10 is the public-key file and type 11 the private-key file; GENERATE KEY PAIR checks
  // these types.
  EXPECT_EQ(chip.Sw(CreateEf(kPublicFile, 10, 0x0F, 0x0F, 146)), kSwOk);
  EXPECT_EQ(chip.Sw(CreateEf(kPrivateFile, 11, private_use, 0x0F, 343)), kSwOk);
  return chip;
}

// This selects the file and leaves it selected, so a test that reads another file afterwards has
// to select that one itself.
Bytes ReadPublicFile(TestChip& chip, std::uint16_t file = kPublicFile) {
  EXPECT_EQ(chip.Sw(SelectEf(file)), kSwOk);
  return chip.Send(ReadBinary(0, 146)).data;
}

TEST(Rsa, GeneratedKeyAgreesWithOpenSslOnItsPublicFile) {
  // Model 3 runs in 61xx mode, so the long answers are also covered on a chip that announces them
  // first.
  const std::pair<int, bool> chips[] = {{2, false}, {3, true}, {4, false}};
  for (const auto& [model, answer61xx] : chips) {
    SCOPED_TRACE(::testing::Message() << "model " << model << (answer61xx ? " (61xx)" : ""));
    TestChip chip = ChipWithKeyFiles(model, answer61xx);
    ASSERT_EQ(chip.Sw(Generate(kPrivateFile, kPublicFile)), kSwOk);
    const Bytes file = ReadPublicFile(chip);
    ASSERT_EQ(file.size(), 146u);
    // The file is 11 + 128 + 7 = 146 bytes. The fixed parts at both ends are compared; bytes 11 to
    // 138 belong to the generated key and differ from pair to pair.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 11), Hex("C1 06 C0 08 13 00 00 02 C1 81 00"));
    EXPECT_EQ(Bytes(file.begin() + 139, file.end()), Hex("C1 05 00 00 01 00 01"));
    const HostRsaKey host = HostRsaKey::FromPublicFile(file);

    const Bytes message = Block(1);
    EXPECT_EQ(chip.Send(PublicOp(kPublicFile, message)).data, host.RawPublic(message)) << "public operation";
    // One side of each check is computed on the host from the public file. Two chip operations
    // that were wrong in matching ways would undo each other and still fail here.
    EXPECT_EQ(chip.Send(PrivateOp(kPrivateFile, host.RawPublic(message))).data, message) << "private undoes public";
    const Response signature = chip.Send(PrivateOp(kPrivateFile, message));
    ASSERT_EQ(signature.sw, kSwOk);
    EXPECT_EQ(host.RawPublic(signature.data), message) << "public undoes private";
  }
}

TEST(Rsa, EachGenerationMakesANewPairAndThePrivateFileStaysUnreadable) {
  TestChip chip = ChipWithKeyFiles(3);
  ASSERT_EQ(chip.Sw(Generate(kPrivateFile, kPublicFile)), kSwOk);
  const Bytes first = ReadPublicFile(chip);
  // The second generation writes over the same two files, so a filled key file is no reason for
  // the chip to refuse.
  ASSERT_EQ(chip.Sw(Generate(kPrivateFile, kPublicFile)), kSwOk);
  EXPECT_NE(ReadPublicFile(chip), first);
  ASSERT_EQ(chip.Sw(SelectEf(kPrivateFile)), kSwOk);
  // The file was created with read condition 0x0F, so it is its type that forbids reading, not a
  // PIN that is missing.
  EXPECT_EQ(chip.Sw(ReadBinary(0, 100)), kSwFileStructure);
}

bool HasFile(const TestChip& chip, std::uint16_t id) {
  // Only the first directory is searched; that is where the files created by these tests are
  // expected.
  const auto& files = chip.image.directories.front().files;
  return std::any_of(files.begin(), files.end(), [&](const ElementaryFile& f) { return f.id == id; });
}

TEST(Rsa, MissingFilesAnswer6A82UntilTheCommandAsksToCreateThem) {
  TestChip chip(4);
  Format(chip);
  // With P2 at its default 00 the command needs both files to exist already; P2 01 lets it create
  // them.
  ASSERT_EQ(chip.Sw(Generate(0x0B01, 0x0B02)), kSwFileNotFound);
  // The new files are the user's to write: without the user PIN nothing is left behind.
  ASSERT_EQ(chip.Sw(Generate(0x0B01, 0x0B02, 0x01)), kSwSecurityNotSatisfied);
  EXPECT_FALSE(HasFile(chip, 0x0B01) || HasFile(chip, 0x0B02));

  ASSERT_EQ(chip.Sw(Verify(0xF2, CodeFor(4, "1234"))), kSwOk);
  ASSERT_EQ(chip.Sw(Generate(0x0B01, 0x0B02, 0x01)), kSwOk);
  struct Made {
    std::uint16_t id;
    std::uint8_t type, read_condition, write_condition;
    std::size_t size;
  };
  // The created private-key file carries condition 0x11, the user PIN, for use and for writing.
  // The public one stays readable by anyone but is written under the user PIN too.
  for (const Made& want : {Made{0x0B01, 11, 0x11, 0x11, 343}, Made{0x0B02, 10, 0x0F, 0x11, 146}}) {
    const auto& files = chip.image.directories.front().files;
    const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.id == want.id; });
    ASSERT_NE(file, files.end()) << want.id;
    EXPECT_EQ(file->type, want.type);
    EXPECT_EQ(file->read_condition, want.read_condition);
    EXPECT_EQ(file->write_condition, want.write_condition);
    EXPECT_EQ(file->contents.size(), want.size);
  }
  const HostRsaKey host = HostRsaKey::FromPublicFile(ReadPublicFile(chip, 0x0B02));
  EXPECT_EQ(chip.Send(PrivateOp(0x0B01, host.RawPublic(Block(2)))).data, Block(2));
  ASSERT_EQ(chip.Sw(ClearSecurityState()), kSwOk);
  // The key that worked a moment ago is refused once the PIN state is cleared, so its use is
  // checked at each operation.
  EXPECT_EQ(chip.Sw(PrivateOp(0x0B01, Block(2))), kSwSecurityNotSatisfied);
}

TEST(Rsa, RefusedCommands) {
  struct Case {
    const char* name;
    Bytes command;
    std::uint16_t sw;
  };
  // The binary file 0xFF02 comes from formatting. A block of 128 bytes FF is no smaller than any
  // 1024-bit modulus, so it is refused whatever key was generated.
  const Case cases[] = {
      {"public-key file named first", Generate(kPublicFile, kPrivateFile), kSwFileStructure},
      {"one file for both", Generate(kPrivateFile, kPrivateFile), kSwWrongData},
      {"two bytes of data", Apdu(0x80, 0x46, 0x00, 0x00, Id(kPrivateFile)), kSwWrongLength},
      {"P2 02", Generate(kPrivateFile, kPublicFile, 0x02), kSwWrongP1P2},
      {"binary file as public-key file", Generate(kPrivateFile, 0xFF02), kSwFileStructure},
      {"public operation on the private-key file", PublicOp(kPrivateFile, Block(1)), kSwFileStructure},
      {"private operation on the public-key file", PrivateOp(kPublicFile, Block(1)), kSwFileStructure},
      {"127-byte block", PublicOp(kPublicFile, Bytes(127, 1)), kSwWrongLength},
      {"block above the modulus", PublicOp(kPublicFile, Bytes(128, 0xFF)), kSwWrongData},
      {"no such file", PrivateOp(0x0C0C, Block(1)), kSwFileNotFound},
      {"private-key file without a key", PrivateOp(0x0A03, Block(1)), kSwDataNotFound},
  };
  TestChip chip = ChipWithKeyFiles(2);
  ASSERT_EQ(chip.Sw(Generate(kPrivateFile, kPublicFile)), kSwOk);
  // This file has the right type but is never filled, which separates "no key in it" from "no such
  // file".
  ASSERT_EQ(chip.Sw(CreateEf(0x0A03, 11, 0x0F, 0x0F, 343)), kSwOk);
  // All cases share one chip, so a refused command must leave the files and the key pair as they
  // were for the next.
  for (const Case& c : cases) EXPECT_EQ(chip.Sw(c.command), c.sw) << c.name;
}

}  // namespace
}  // namespace tokensim::testing