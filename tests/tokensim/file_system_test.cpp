// The file system: CREATE MF and its MAC, directories and files, selection, bounds of
// READ BINARY and UPDATE BINARY, DELETE FILE, free space and the command length limit.
#include <gtest/gtest.h>

#include "chip_harness.h"
#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim::testing {
namespace {

// A chip with an MF that enforces nothing yet.
TestChip BuiltChip(int model = 2, bool answer61xx = false) {
  TestChip chip(model, answer61xx);
  // EXPECT is used because the ASSERT macros contain a bare return and don't compile in a function
  // that returns a value. A failed CREATE MF is therefore reported here, but the caller still gets
  // the chip and goes on.
  EXPECT_EQ(chip.Sw(CreateMf(0x0F, 0x0F, Hex("11 22 33 44 55"))), kSwOk);
  return chip;
}

// Reads GET DATA tag 0x02 as a big-endian two-byte number; 7F F0, for example, gives 32752. An
// answer of another size counts as 0, so the index accesses stay within the data.
std::size_t FreeSpace(TestChip& chip) {
  const Bytes value = chip.Send(GetData(0x02)).data;
  return value.size() == 2 ? std::size_t{value[0]} << 8 | value[1] : 0;
}

struct CreateMfCase {
  const char* name;
  Bytes command;
  std::uint16_t sw;
};

TEST(CreateMf, ChecksTheMacOverTheCommandData) {
  // The last two bytes, 0F 13, are the access conditions, the same pair that the short-name cases
  // pass to CreateMf. The MAC runs over these six bytes followed by the name, so changing either
  // part after signing must give kSwBadMac.
  const Bytes head = Hex("3F 00 38 00 0F 13");
  const Bytes name = Hex("11 22 33 44 55");
  const Bytes mac = ReferenceMac(head + name, kFactoryMacKey);
  Bytes flipped = mac;
  // Changes a single bit of the MAC, the smallest difference the comparison has to notice.
  flipped[3] ^= 0x01;
  const std::array<std::uint8_t, 8> other_key = {1, 2, 3, 4, 5, 6, 7, 8};
  // Parentheses matter here: they make 16 copies of 0x41, while braces would make a two-byte list.
  // Sixteen bytes is the longest name the cases expect the chip to take; 17 is refused for its
  // length.
  const Bytes long_name(16, 0x41);
  const CreateMfCase cases[] = {
      {"right MAC", CreateMfSigned(head + name, mac), kSwOk},
      {"16-byte name", CreateMfSigned(head + long_name, ReferenceMac(head + long_name, kFactoryMacKey)), kSwOk},
      {"MAC bit flipped", CreateMfSigned(head + name, flipped), kSwBadMac},
      {"MAC under another key", CreateMfSigned(head + name, ReferenceMac(head + name, other_key)), kSwBadMac},
      {"name changed after signing", CreateMfSigned(head + Hex("11 22 33 44 56"), mac), kSwBadMac},
      {"conditions changed after signing", CreateMfSigned(Hex("3F 00 38 00 0F 0F") + name, mac), kSwBadMac},
      {"4-byte name", CreateMf(0x0F, 0x13, Hex("11 22 33 44")), kSwWrongLength},
      {"17-byte name", CreateMf(0x0F, 0x13, Bytes(17, 0x41)), kSwWrongLength},
  };
  for (const CreateMfCase& c : cases) {
    // Each case needs its own blank chip, since one accepted CREATE MF would make the chip refuse
    // the next with kSwFileExists.
    TestChip chip(2);
    EXPECT_EQ(chip.Sw(c.command), c.sw) << c.name;
    // The first byte of GET DATA tag 0x03 moves from 00 on a blank chip to 01 once the MF exists.
    // A refused command must leave it at 00, so the status word alone doesn't decide the case.
    const Bytes life_cycle = c.sw == kSwOk ? Hex("01 01") : Hex("00 01");
    EXPECT_EQ(chip.Send(GetData(0x03)).data, life_cycle) << c.name;
  }
}

struct BoundsCase {
  const char* name;
  Bytes command;
  std::uint16_t sw;
};

TEST(BinaryFile, ReadsAndWritesStayInsideTheFile) {
  // All offsets are against a 16-byte file. A read that starts inside but runs over the end
  // answers 6Cxx, where xx is the number of bytes left: offset 10 leaves 6, hence 6C06, and offset
  // 0 leaves 16, hence 6C10. A write that runs over gets kSwWrongLength instead, and a start at 16
  // or beyond is outside the file for both.
  const BoundsCase cases[] = {
      {"read whole file", ReadBinary(0, 16), kSwOk},
      {"read last byte", ReadBinary(15, 1), kSwOk},
      {"read from the end", ReadBinary(16, 1), kSwOffsetOutsideFile},
      {"read past the end", ReadBinary(10, 7), 0x6C06},
      {"read 256 bytes", ReadBinary(0, 256), 0x6C10},
      {"read far outside", ReadBinary(0xFFFF, 1), kSwOffsetOutsideFile},
      {"write last byte", UpdateBinary(15, {0x01}), kSwOk},
      {"write from the end", UpdateBinary(16, {0x01}), kSwOffsetOutsideFile},
      {"write past the end", UpdateBinary(10, Bytes(7, 0x01)), kSwWrongLength},
  };
  for (const BoundsCase& c : cases) {
    TestChip chip = BuiltChip();
    ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 16)), kSwOk);
    // Taken after the file is created, so the comparison below covers the whole token state and
    // not just the file's bytes.
    const TokenImage before = chip.image;
    const Response response = chip.Send(c.command);
    EXPECT_EQ(response.sw, c.sw) << c.name;
    if (c.sw != kSwOk) {
      EXPECT_EQ(chip.image, before) << c.name << ": a refused command changed the file";
    } else if (c.command[1] == 0xB0) {
      // The last byte of a READ BINARY command is the requested length, 16 or 1 in the accepted
      // cases. A length of 256 doesn't fit that byte, but that case is refused and doesn't get
      // here.
      EXPECT_EQ(response.data.size(), c.command.back()) << c.name;
    }
  }
}

TEST(BinaryFile, WritesLandWhereAddressed) {
  TestChip chip = BuiltChip();
  ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 8)), kSwOk);
  ASSERT_EQ(chip.Sw(UpdateBinary(3, Hex("AA BB CC"))), kSwOk);
  // The three bytes land at offsets 3 to 5. The zeros around them show that a new file starts
  // zeroed and that the write left its neighbours alone.
  EXPECT_EQ(chip.Send(ReadBinary(0, 8)).data, Hex("00 00 00 AA BB CC 00 00"));
  EXPECT_EQ(chip.Send(ReadBinary(4, 2)).data, Hex("BB CC"));
}

// Reads and writes go to the EF created or selected last.
TEST(BinaryFile, TargetIsTheFileCreatedOrSelectedLast) {
  TestChip chip = BuiltChip();
  ASSERT_EQ(chip.Sw(CreateEf(0x000A, 0, 0x0F, 0x0F, 2)), kSwOk);
  ASSERT_EQ(chip.Sw(CreateEf(0x000B, 0, 0x0F, 0x0F, 2)), kSwOk);
  // No SELECT comes first: creating 0x000B made it the current file, so these bytes must go there
  // and not to 0x000A.
  ASSERT_EQ(chip.Sw(UpdateBinary(0, Hex("BB BB"))), kSwOk);
  ASSERT_EQ(chip.Sw(SelectEf(0x000A)), kSwOk);
  ASSERT_EQ(chip.Sw(UpdateBinary(0, Hex("AA AA"))), kSwOk);
  ASSERT_EQ(chip.Sw(SelectEf(0x000B)), kSwOk);
  EXPECT_EQ(chip.Send(ReadBinary(0, 2)).data, Hex("BB BB"));
  ASSERT_EQ(chip.Sw(SelectEf(0x000A)), kSwOk);
  EXPECT_EQ(chip.Send(ReadBinary(0, 2)).data, Hex("AA AA"));
}

TEST(BinaryFile, OnlyBinaryAndPublicKeyFilesAreReadAsBytes) {
  TestChip chip = BuiltChip();
  // The MF exists, but no EF has been created or selected yet, so there is no file to read from.
  EXPECT_EQ(chip.Sw(ReadBinary(0, 1)), kSwNoCurrentEf);
  const struct {
    std::uint8_t type;
    std::uint16_t sw;
  } cases[] = {{0, kSwOk}, {10, kSwOk}, {9, kSwFileStructure}, {11, kSwFileStructure}, {15, kSwFileStructure}};
  for (const auto& c : cases) {
    // Adding the type to 0x0100 gives each file its own identifier, such as 0x010A for type 10, so
    // all five fit on one chip. Creation also makes the file current, which is why no SELECT
    // precedes the read and the write.
    ASSERT_EQ(chip.Sw(CreateEf(static_cast<std::uint16_t>(0x0100 + c.type), c.type, 0x0F, 0x0F, 4)), kSwOk);
    EXPECT_EQ(chip.Sw(ReadBinary(0, 4)), c.sw) << "type " << int{c.type};
    EXPECT_EQ(chip.Sw(UpdateBinary(0, {1})), c.sw) << "type " << int{c.type};
  }
}

struct CreateEfCase {
  const char* name;
  int model;
  Bytes command;
  std::uint16_t sw;
};

TEST(CreateEf, RefusesWhatTheChipCannotHold) {
  // The pairs mark the edges: 30 is accepted as a short identifier and 31 is not, and type 15 with
  // the same size passes on model 2 but not on model 3. The size 0x8000 is 32768 bytes, which
  // can't fit once the MF has taken its header.
  const CreateEfCase cases[] = {
      {"identifier taken", 2, CreateEf(0x0001, 0, 0x0F, 0x0F, 4), kSwFileExists},
      {"unknown type", 2, CreateEf(0x0002, 5, 0x0F, 0x0F, 4), kSwWrongData},
      {"short identifier 31", 2, CreateEf(0x0002, 0, 0x0F, 0x0F, 4, 31), kSwWrongData},
      {"short identifier 30", 2, CreateEf(0x0002, 0, 0x0F, 0x0F, 4, 30), kSwOk},
      {"type 15 on model 2", 2, CreateEf(0x0002, 15, 0x0F, 0x0F, 343), kSwOk},
      {"type 15 on model 3", 3, CreateEf(0x0002, 15, 0x0F, 0x0F, 343), kSwWrongData},
      {"larger than free memory", 2, CreateEf(0x0002, 0, 0x0F, 0x0F, 0x8000), kSwNotEnoughMemory},
  };
  for (const CreateEfCase& c : cases) {
    TestChip chip = BuiltChip(c.model);
    // Occupies identifier 0x0001 so that the first case collides with it. The other cases use
    // 0x0002, so a clash can't be the reason for their refusal.
    ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 4)), kSwOk);
    EXPECT_EQ(chip.Sw(c.command), c.sw) << c.name;
  }
  // Without an MF there is no directory to put a file in, so the same command that worked above is
  // refused here.
  TestChip blank(2);
  EXPECT_EQ(blank.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 4)), kSwConditionsOfUse);
}

TEST(FreeSpace, FollowsFilesCreatedAndDeleted) {
  TestChip chip = BuiltChip();
  // The MF is already there, so "empty" means the capacity less one header.
  const std::size_t empty = FreeSpace(chip);
  EXPECT_EQ(empty, kChipCapacity - kFileHeaderCost);
  ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 100)), kSwOk);
  EXPECT_EQ(FreeSpace(chip), empty - 100 - kFileHeaderCost);
  // The last byte of memory can be given out, not one more.
  const auto rest = static_cast<std::uint16_t>(FreeSpace(chip) - kFileHeaderCost);
  // This refusal must not use up memory, or the exact fit on the next line would fail.
  EXPECT_EQ(chip.Sw(CreateEf(0x0002, 0, 0x0F, 0x0F, static_cast<std::uint16_t>(rest + 1))), kSwNotEnoughMemory);
  ASSERT_EQ(chip.Sw(CreateEf(0x0002, 0, 0x0F, 0x0F, rest)), kSwOk);
  EXPECT_EQ(FreeSpace(chip), 0u);
  ASSERT_EQ(chip.Sw(DeleteFile(0x0001)), kSwOk);
  // Deleting gives back the header as well as the 100 bytes of contents.
  EXPECT_EQ(FreeSpace(chip), 100 + kFileHeaderCost);
}

TEST(Directories, CreateDfNeedsTheChipsLastChallenge) {
  TestChip chip = BuiltChip();
  EXPECT_EQ(chip.Sw(CreateDf(0x1000, 0x0F, 0x0F, Bytes(8, 0))), kSwSecurityNotSatisfied) << "no challenge yet";

  Bytes challenge = chip.Send(GetChallenge()).data;
  ASSERT_EQ(challenge.size(), 8u);
  // The wrong answer differs from the real challenge in its last byte only, so the chip has to
  // compare all eight bytes to refuse it.
  Bytes wrong = challenge;
  wrong[7] ^= 0xFF;
  EXPECT_EQ(chip.Sw(CreateDf(0x1000, 0x0F, 0x0F, wrong)), kSwSecurityNotSatisfied);
  // The correct bytes no longer help: the failed attempt consumed the challenge, so each try needs
  // a new GET CHALLENGE.
  EXPECT_EQ(chip.Sw(CreateDf(0x1000, 0x0F, 0x0F, challenge)), kSwSecurityNotSatisfied) << "used up by the failure";

  challenge = chip.Send(GetChallenge()).data;
  EXPECT_EQ(chip.Sw(CreateDf(0x1000, 0x0F, 0x0F, challenge)), kSwOk);
  // CREATE DF makes the new directory current. Going back to the MF puts the replay in the same
  // place as the attempt that succeeded, leaving the spent challenge as the difference that
  // counts.
  ASSERT_EQ(chip.Sw(SelectMf()), kSwOk);
  EXPECT_EQ(chip.Sw(CreateDf(0x2000, 0x0F, 0x0F, challenge)), kSwSecurityNotSatisfied) << "replayed";
}

TEST(Directories, FilesBelongToTheirDirectory) {
  TestChip chip = BuiltChip();
  ASSERT_EQ(chip.Sw(CreateDf(0x1000, 0x0F, 0x0F, chip.Send(GetChallenge()).data)), kSwOk);
  ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 4)), kSwOk) << "created in the new DF";
  ASSERT_EQ(chip.Sw(SelectMf()), kSwOk);
  EXPECT_EQ(chip.Sw(SelectEf(0x0001)), kSwFileNotFound);
  // Files and directories in one parent share a single set of identifiers, so an EF can't take the
  // number of a DF beside it.
  EXPECT_EQ(chip.Sw(CreateEf(0x1000, 0, 0x0F, 0x0F, 4)), kSwFileExists) << "a DF holds that identifier";
  ASSERT_EQ(chip.Sw(SelectDf(0x1000)), kSwOk);
  EXPECT_EQ(chip.Sw(SelectEf(0x0001)), kSwOk);
  EXPECT_EQ(chip.Sw(SelectDf(0x2000)), kSwFileNotFound);
}

TEST(Select, BlankChipHasNothingToSelectOrActivate) {
  TestChip chip(2);
  EXPECT_EQ(chip.Sw(SelectMf()), kSwFileNotFound);
  EXPECT_EQ(chip.Sw(SelectEf(0xFF02)), kSwFileNotFound);
  EXPECT_EQ(chip.Sw(Activate()), kSwConditionsOfUse);
}

// A T=0 chip announces the file's control parameters with 61xx; a T=1 chip sends no
// data to a command without Le.
TEST(Select, AnswerDependsOnTheProtocol) {
  TestChip t1 = BuiltChip(2, false);
  ASSERT_EQ(t1.Sw(CreateEf(0xFF02, 0, 0x0F, 0x11, 255)), kSwOk);
  const Response plain = t1.SendRaw(SelectEf(0xFF02));
  EXPECT_EQ(plain.sw, kSwOk);
  EXPECT_TRUE(plain.data.empty());

  TestChip t0 = BuiltChip(2, true);
  ASSERT_EQ(t0.Sw(CreateEf(0xFF02, 0, 0x0F, 0x11, 255)), kSwOk);
  const Response announced = t0.SendRaw(SelectEf(0xFF02));
  // Only the high byte is compared, because the low byte carries the number of bytes waiting.
  EXPECT_EQ(announced.sw & 0xFF00, kSwResponsePending);
  // The cast keeps the low byte of 61xx and sends it as the expected length of GET RESPONSE, so
  // the host asks for exactly what was announced.
  const Response fetched = t0.SendRaw(Hex("00 C0 00 00") + Bytes{static_cast<std::uint8_t>(announced.sw)});
  EXPECT_EQ(fetched.sw, kSwOk);
  // Template 62 holds 0B, or 11, bytes: tag 83 with the identifier FF02, tag 82 with the file type
  // 0 and tag 80 with the size 00FF, the 255 bytes given at creation.
  EXPECT_EQ(fetched.data, Hex("62 0B 83 02 FF 02 82 01 00 80 02 00 FF"));
}

struct DeleteCase {
  int model;
  std::uint16_t sw;
};

TEST(DeleteFile, RemovesFilesExceptOnModel1) {
  for (const DeleteCase c : {DeleteCase{1, kSwFunctionNotSupported}, DeleteCase{2, kSwOk}, DeleteCase{3, kSwOk},
                             DeleteCase{4, kSwOk}}) {
    TestChip chip = BuiltChip(c.model);
    ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 4)), kSwOk);
    EXPECT_EQ(chip.Sw(DeleteFile(0x0001)), c.sw) << "model " << c.model;
    // On model 1 the refused deletion must leave the file selectable and readable. On the others
    // the file is gone, and since it was the current one, the read below finds no current EF.
    EXPECT_EQ(chip.Sw(SelectEf(0x0001)), c.sw == kSwOk ? kSwFileNotFound : kSwOk) << "model " << c.model;
    EXPECT_EQ(chip.Sw(ReadBinary(0, 1)), c.sw == kSwOk ? kSwNoCurrentEf : kSwOk) << "model " << c.model;
  }
}

TEST(DeleteFile, DirectoryGoesWithEverythingBelowIt) {
  TestChip chip = BuiltChip();
  const std::size_t empty = FreeSpace(chip);
  // The challenge is fetched while the argument is being built, so it's still the chip's latest
  // when CREATE DF is sent. The second directory needs a challenge of its own.
  ASSERT_EQ(chip.Sw(CreateDf(0x1000, 0x0F, 0x0F, chip.Send(GetChallenge()).data)), kSwOk);
  // Created while 0x1000 is current, so this directory lies inside it, and the EF that follows
  // lies inside this one.
  ASSERT_EQ(chip.Sw(CreateDf(0x1100, 0x0F, 0x0F, chip.Send(GetChallenge()).data)), kSwOk);
  ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 50)), kSwOk);
  ASSERT_EQ(chip.Sw(SelectMf()), kSwOk);
  ASSERT_EQ(chip.Sw(DeleteFile(0x1000)), kSwOk);
  EXPECT_EQ(chip.Sw(SelectDf(0x1000)), kSwFileNotFound);
  // With 16-byte headers, two directories and a 50-byte file return 16 + 16 + 66 = 98 bytes.
  EXPECT_EQ(FreeSpace(chip), empty) << "the inner DF and its file are gone too";
  EXPECT_EQ(chip.Sw(DeleteFile(0x1100)), kSwFileNotFound);
}

TEST(DeleteFile, KeysGoWithTheKeyFile) {
  TestChip chip = BuiltChip();
  // The key file has to exist before WRITE KEY, because the keys are held against its space.
  ASSERT_EQ(chip.Sw(CreateEf(0xFF01, 9, 0x0F, 0x0F, 8960)), kSwOk);
  ASSERT_EQ(chip.Sw(WriteKey(0xF2, 0x8A, {0x11, 0xFF, 0x0F, 0x13}, CodeFor(2, "1234"))), kSwOk);
  ASSERT_EQ(chip.Sw(DeleteFile(0xFF01)), kSwOk);
  EXPECT_EQ(chip.Sw(Verify(0xF2, CodeFor(2, "1234"))), kSwDataNotFound);
}

// The chip refuses any command longer than the length it reports, so a host that
// sizes its chunks by the report never hits the limit and one that does not, does.
TEST(CommandLength, LimitIsTheOneReported) {
  for (int model = 1; model <= 4; ++model) {
    TestChip chip = BuiltChip(model);
    const Bytes reported = chip.Send(GetData(0x0B)).data;
    ASSERT_EQ(reported.size(), 2u);
    const std::size_t limit = std::size_t{reported[0]} << 8 | reported[1];
    // Keeps the unsigned subtractions below from wrapping round to a huge size.
    ASSERT_GT(limit, 5u);
    // At 300 bytes the file is larger than the writes below, so a refusal comes from the command
    // length and not from the file's end.
    ASSERT_EQ(chip.Sw(CreateEf(0x0001, 0, 0x0F, 0x0F, 300)), kSwOk);
    // Four header bytes and one length byte precede the data, so limit - 5 data bytes make a
    // command of exactly the limit: 123 bytes for a limit of 128.
    EXPECT_EQ(chip.Sw(UpdateBinary(0, Bytes(limit - 5, 0x5A))), kSwOk) << "model " << model;
    // One more data byte goes over the limit, but the short form holds its length in one byte, so
    // the attempt makes sense only up to 255.
    if (limit - 4 <= 255) {
      EXPECT_EQ(chip.Sw(UpdateBinary(0, Bytes(limit - 4, 0x5A))), kSwWrongLength) << "model " << model;
    }
  }
}

}  // namespace
}  // namespace tokensim::testing