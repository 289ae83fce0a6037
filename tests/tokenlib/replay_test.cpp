// The library against scripted token answers: exact commands for the chunk, random
// and PIN rules, and hostile answers that must end in a status, never an overrun.
#include <gtest/gtest.h>

#include <cstring>

#include "file_io.h"
#include "pin_code.h"
#include "vectors.h"
#include "vexakey/tokensim/token_image.h"
#include "vexakey/transport/replay_transport.h"
#include "UTAPI.h"
#include "UTTokenCheck.h"

namespace {

using vexakey::transport::Answer;
using vexakey::transport::Bytes;

// Answers with a status word and no data. In the read tests kRefused is the reply to GET DATA,
// after which the library is expected to read in 96-byte pieces.
const Answer kOk{{}, 0x9000};
const Answer kRefused{{}, 0x6A88};

// Builds the two-byte GET DATA answer, high byte first: 249 becomes 00 F9 and 4000 becomes 0F A0.
Answer MaxCommandLength(std::uint16_t length) {
  return {{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)}, 0x9000};
}

// The fill is non-zero so that token data can be told from a zeroed output buffer, as the
// GenRandom test does with out[0].
Answer Data(std::size_t length, std::uint8_t fill = 0xA5) { return {Bytes(length, fill), 0x9000}; }

// A connection to the replay token whose ATR says `model`.
class ReplayToken {
 public:
  ReplayToken(int model, std::vector<Answer> answers, bool repeat_last = false) {
    vexakey::transport::Load({vexakey::tokensim::AtrForModel(model), {}, std::move(answers), repeat_last});
    EXPECT_EQ(UT_ConnectDev(vexakey::transport::kReaderName, &handle_), UT_OK);
  }
  ~ReplayToken() { UT_DisconnectDev(handle_); }
  UT_HANDLE handle() const { return handle_; }
  static const std::vector<Bytes>& Commands() { return vexakey::transport::Commands(); }

 private:
  UT_HANDLE handle_ = nullptr;
};

// Lets a byte list stand inside EXPECT_EQ: the macro cannot take a bare braced list, and the
// parentheses keep its commas from splitting the macro's arguments.
Bytes Header(std::initializer_list<std::uint8_t> bytes) { return bytes; }

// UT_CheckToken: a card is one of our keys only when its ATR names a model and it selects
// the master file; a card that is not gets no command beyond the SELECT (none at all when
// its ATR already tells), and a failure on the way is passed on, never taken for either.
TEST(TokenCheck, OnlyOurKeysPassAndOtherCardsGetNothingButTheSelect) {
  const Bytes select_mf = {0x00, 0xA4, 0x00, 0x00, 0x02, 0x3F, 0x00};
  const struct {
    const char* name;
    Bytes atr;
    std::vector<Answer> answers;
    UT_STATUS expected;
    std::size_t commands;
  } cases[] = {
      {"a key", vexakey::tokensim::AtrForModel(4), {kOk}, UT_OK, 1},
      {"a key answering 61xx", vexakey::tokensim::AtrForModel(2), {{{}, 0x6112}}, UT_OK, 1},
      {"an ATR of no model", {0x3B, 0x02, 0x14, 0x50}, {kOk}, UT_NOT_OUR_TOKEN, 0},
      {"an ATR too short for a model", {0x3B, 0x9F, 0x95}, {kOk}, UT_NOT_OUR_TOKEN, 0},
      {"no master file", vexakey::tokensim::AtrForModel(2), {{{}, 0x6A82}}, UT_NOT_OUR_TOKEN, 1},
      {"instruction not known", vexakey::tokensim::AtrForModel(3), {{{}, 0x6D00}}, UT_NOT_OUR_TOKEN, 1},
      {"pulled at the SELECT", vexakey::tokensim::AtrForModel(2), {}, 0x80100069u, 1},  // UTC_W_REMOVED_CARD
  };
  for (const auto& c : cases) {
    vexakey::transport::Load({c.atr, {}, c.answers, false});
    UT_HANDLE handle = nullptr;
    ASSERT_EQ(UT_ConnectDev(vexakey::transport::kReaderName, &handle), UT_OK);
    EXPECT_EQ(UT_CheckToken(handle), c.expected) << c.name;
    const auto& commands = vexakey::transport::Commands();
    ASSERT_EQ(commands.size(), c.commands) << c.name;
    for (const Bytes& command : commands) EXPECT_EQ(command, select_mf) << c.name;
    UT_DisconnectDev(handle);
  }
}

TEST(ClassByte, WalkOfTheAnswerToResetPerModel) {
  std::uint8_t class_byte = 0;
  const std::pair<int, std::uint8_t> expected[] = {{1, 0x20}, {2, 0x20}, {3, 0x80}, {4, 0x80}};
  for (auto [model, value] : expected) {
    ASSERT_EQ(vexakey::tokenlib::ClassByteFromAtr(vexakey::tokensim::AtrForModel(model), &class_byte), UT_OK) << model;
    EXPECT_EQ(class_byte, value) << model;
  }
  // T0 with only TA1: one pass ends on TA1 (position 2), class byte two further.
  Bytes single(20, 0x00);
  single[0] = 0x3F, single[1] = 0x10, single[4] = 0x42;
  ASSERT_EQ(vexakey::tokenlib::ClassByteFromAtr(single, &class_byte), UT_OK);
  EXPECT_EQ(class_byte, 0x42);

  Bytes wrong_ts = vexakey::tokensim::AtrForModel(2);
  wrong_ts[0] = 0x3C;
  EXPECT_EQ(vexakey::tokenlib::ClassByteFromAtr(wrong_ts, &class_byte), UT_ERR_ATR);
  Bytes too_short = vexakey::tokensim::AtrForModel(2);  // the walk ends at position 4: 18 bytes needed
  too_short.resize(17);
  EXPECT_EQ(vexakey::tokenlib::ClassByteFromAtr(too_short, &class_byte), UT_ERR_ATR);
  too_short.resize(18);
  EXPECT_EQ(vexakey::tokenlib::ClassByteFromAtr(too_short, &class_byte), UT_OK);
  EXPECT_EQ(vexakey::tokenlib::ClassByteFromAtr(Bytes{0x3B}, &class_byte), UT_ERR_ATR);
}

// The pieces serve twice, as the sizes of the scripted answers and as the lengths expected in the
// commands, so each list has to add up to 200.
struct ReadCase {
  const char* name;
  int model;
  Answer max_length;
  std::vector<std::size_t> pieces;  // READ BINARY lengths for a 200-byte read
};

// With class byte 0x20 an answer of 128 leaves 128 - 5 = 123 bytes after the command header, so
// 200 splits into 123 + 77. An answer that is refused, too short, or 5 (which leaves nothing)
// falls back to 96 + 96 + 8. With class byte 0x80 an answer of 100 does not split the read.
TEST(ChunkedRead, PieceSizeFollowsMaxCommandLengthAndClassByte) {
  const ReadCase cases[] = {
      {"GET DATA refused", 2, kRefused, {96, 96, 8}},
      {"one byte only", 2, {{0x01}, 0x9000}, {96, 96, 8}},
      {"length of 5", 2, MaxCommandLength(5), {96, 96, 8}},
      {"class 0x20, 128", 1, MaxCommandLength(128), {123, 77}},
      {"class 0x80", 3, MaxCommandLength(100), {200}},
      {"never beyond one byte of Lc", 2, MaxCommandLength(4000), {200}},
  };
  for (const ReadCase& c : cases) {
    std::vector<Answer> answers = {c.max_length};
    for (std::size_t piece : c.pieces) answers.push_back(Data(piece));
    ReplayToken token(c.model, answers);
    std::uint8_t buffer[200];
    // Goes in as the room in the buffer and comes back as the number of bytes read.
    std::uint32_t count = sizeof buffer;
    ASSERT_EQ(UT_ReadFile(token.handle(), 0x10, buffer, sizeof buffer, &count), UT_OK) << c.name;
    EXPECT_EQ(count, 200u);
    const auto& commands = ReplayToken::Commands();
    // One GET DATA for the whole read, then one READ BINARY per piece. ASSERT, because the lines
    // below index the log.
    ASSERT_EQ(commands.size(), 1 + c.pieces.size()) << c.name;
    // The header is the same for all models: the class byte from the ATR steers the piece size,
    // not the first byte of this command.
    EXPECT_EQ(commands[0], Header({0x80, 0xCA, 0x00, 0x0B, 0x02}));
    // Starts at the file offset given to UT_ReadFile. For pieces of 96, 96 and 8 the commands
    // carry 0x0010, 0x0070 and 0x00D0, high byte first.
    std::size_t offset = 0x10;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(commands[1 + i], Header({0x00, 0xB0, static_cast<std::uint8_t>(offset >> 8),
                                         static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(c.pieces[i])}))
          << c.name << " piece " << i;
      offset += c.pieces[i];
    }
  }
}

// An answer of 249 gives pieces of 249 - 5 = 244 bytes. Ten of them make 2440, which leaves 120
// for the eleventh, and the GET DATA in front brings the log to 12 commands.
TEST(ChunkedWrite, TwoThousandFiveHundredSixtyBytesAtChunk244) {
  std::vector<Answer> answers = {MaxCommandLength(249)};
  answers.insert(answers.end(), 11, kOk);
  ReplayToken token(4, answers);
  std::vector<std::uint8_t> data(2560);
  // Each byte is the low byte of its own offset, so the first data byte of a piece shows where it
  // was taken from: the third piece starts at 488 = 0x1E8 and must begin with 0xE8.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  std::uint32_t count = 2560;
  ASSERT_EQ(UT_WriteFile(token.handle(), 0, data.data(), 2560, &count), UT_OK);
  EXPECT_EQ(count, 2560u);
  const auto& commands = ReplayToken::Commands();
  ASSERT_EQ(commands.size(), 12u);
  for (std::size_t i = 1; i <= 11; ++i) {
    const std::size_t piece = i < 11 ? 244 : 120, offset = (i - 1) * 244;
    ASSERT_EQ(commands[i].size(), 5 + piece);
    EXPECT_EQ(Bytes(commands[i].begin(), commands[i].begin() + 5),
              Header({0x00, 0xD6, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
                      static_cast<std::uint8_t>(piece)}));
    EXPECT_EQ(commands[i][5], static_cast<std::uint8_t>(offset));
  }
}

// The expected value is either a library status or 0x80100000 with the token's status word in the
// low 16 bits, so 6F00 becomes 0x80106F00.
struct HostileCase {
  const char* name;
  std::vector<Answer> answers;
  bool repeat_last;
  UT_STATUS expected;
};

// In each case GET DATA is refused first, so the read asks for one piece of 96 bytes. 95 or 97
// bytes are both an error, as is 61FF, which announces 255. 0x80100069 and 0x80100008 are the
// PC/SC codes for a removed card and for a buffer that is too small.
TEST(HostileAnswers, ReadsEndInAStatusAndStayInTheBuffer) {
  const HostileCase cases[] = {
      {"short data", {kRefused, Data(95)}, false, UT_ERR_DEVICE_RESPONSE},
      {"more data than asked", {kRefused, Data(97)}, false, UT_ERR_DEVICE_RESPONSE},
      {"61xx announcing more than the piece", {kRefused, {{}, 0x61FF}, Data(255)}, false, UT_ERR_DEVICE_RESPONSE},
      {"61xx then GET RESPONSE refused", {kRefused, {{}, 0x6160}, {{}, 0x6F00}}, false, 0x80106F00},
      {"endless 61xx", {kRefused, {{}, 0x6160}}, true, 0x80106160},
      {"odd status word", {kRefused, {{}, 0x6B00}}, false, 0x80106B00},
      {"token pulled", {kRefused}, false, 0x80100069},
      {"more than the transport buffer", {kRefused, Data(600)}, false, 0x80100008},
  };
  for (const HostileCase& c : cases) {
    ReplayToken token(2, c.answers, c.repeat_last);
    std::uint8_t buffer[96 + 1];
    buffer[96] = 0xEE;  // a guard byte after the asked length
    std::uint32_t count = 96;
    EXPECT_EQ(UT_ReadFile(token.handle(), 0, buffer, 96, &count), c.expected) << c.name;
    EXPECT_EQ(buffer[96], 0xEE) << c.name;
    // GET DATA, READ BINARY and GET RESPONSE make three, and the bound leaves room for one more. A
    // loop that followed 61xx for as long as it came would break it.
    EXPECT_LE(ReplayToken::Commands().size(), 4u) << c.name;
  }
}

// The label is stored behind a two-byte length, high byte first. 01 2C means 300, more than the
// 256-byte buffer holds, and must be refused on the prefix alone: the script has no further
// answer, so another command would end in a different status.
TEST(HostileAnswers, DeviceTagLengthIsBoundedByTheLabelBuffer) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    UT_STATUS expected;
  } cases[] = {
      // select, GET DATA, read of the 2-byte prefix, [GET DATA, read of the label]
      {"label of 300 bytes", {kOk, kRefused, {{0x01, 0x2C}, 0x9000}}, UT_ERR_TAG_LENGTH},
      // A tag not there in full, prefix or label, is UT_ERR_TAG_LENGTH.
      {"prefix cut short", {kOk, kRefused, {{0x01}, 0x9000}}, UT_ERR_TAG_LENGTH},
      {"label cut short", {kOk, kRefused, {{0x00, 0x08}, 0x9000}, kRefused, {Bytes{'H', 'y', 'd', 'd', 'Y'}, 0x9000}},
       UT_ERR_TAG_LENGTH},
      {"label longer than its prefix says", {kOk, kRefused, {{0x00, 0x04}, 0x9000}, kRefused, Data(5)},
       UT_ERR_DEVICE_RESPONSE},
      {"empty label", {kOk, kRefused, {{0x00, 0x00}, 0x9000}}, UT_OK},
      {"eight bytes", {kOk, kRefused, {{0x00, 0x08}, 0x9000}, kRefused, {Bytes{'H', 'y', 'd', 'd', 'Y', 'x', 'm', 'n'}, 0x9000}}, UT_OK},
  };
  for (const Case& c : cases) {
    ReplayToken token(2, c.answers);
    char label[256];
    // Filled without a terminator, so the strlen check below holds only if the library writes one
    // itself, also for the empty label.
    std::memset(label, 'x', sizeof label);
    EXPECT_EQ(UT_GetDeviceTag(token.handle(), label), c.expected) << c.name;
    if (c.expected == UT_OK) {
      EXPECT_LE(std::strlen(label), 8u);
    }
  }
}

// Model 1 asks for all 20 bytes in one command. The others first probe with 16: if accepted, 20
// bytes take two more units of 16, as the probe's own bytes are not counted; if refused with 6700,
// 12 bytes take two units of 8. A request for 8 needs no probe.
TEST(GenRandom, UnitsFollowTheModelAndTheProbe) {
  struct Case {
    const char* name;
    int model;
    std::uint32_t count;
    std::vector<Answer> answers;
    std::vector<Bytes> commands;
  } cases[] = {
      {"model 1, 20 bytes", 1, 20, {Data(20)}, {{0x00, 0x84, 0x01, 0x00, 0x14}}},
      {"probe accepted", 2, 20, {Data(16), Data(16), Data(16)},
       {{0x00, 0x84, 0x00, 0x00, 0x10}, {0x00, 0x84, 0x00, 0x00, 0x10}, {0x00, 0x84, 0x00, 0x00, 0x10}}},
      {"probe refused", 3, 12, {{{}, 0x6700}, Data(8), Data(8)},
       {{0x00, 0x84, 0x00, 0x00, 0x10}, {0x00, 0x84, 0x00, 0x00, 0x08}, {0x00, 0x84, 0x00, 0x00, 0x08}}},
      {"eight bytes at once", 2, 8, {Data(8)}, {{0x00, 0x84, 0x00, 0x00, 0x08}}},
  };
  for (const Case& c : cases) {
    ReplayToken token(c.model, c.answers);
    // One byte more than asked for serves as a guard: 12 bytes are drawn as 16, and the surplus
    // must not reach the caller's buffer.
    std::vector<std::uint8_t> out(c.count + 1, 0x00);
    out[c.count] = 0xEE;
    EXPECT_EQ(UT_GenRandom(token.handle(), out.data(), c.count), UT_OK) << c.name;
    EXPECT_EQ(ReplayToken::Commands(), c.commands) << c.name;
    EXPECT_EQ(out[c.count], 0xEE) << c.name;
    EXPECT_EQ(out[0], 0xA5) << c.name;
  }
  // A refused GET CHALLENGE is a failure, not success with stale bytes.
  ReplayToken refused(2, {{{}, 0x6985}});
  std::uint8_t out[4];
  EXPECT_EQ(UT_GenRandom(refused.handle(), out, 4), 0x80106985u);
}

TEST(PinCode, DerivationMatchesIndependentVectors) {
  const auto vectors = test_support::LoadPinVectors();
  ASSERT_GE(vectors.size(), 6u);
  for (const auto& v : vectors) {
    vexakey::tokenlib::PinCode code6, code8;
    ASSERT_EQ(vexakey::tokenlib::DerivePinCode(v.pin.c_str(), 6, code6), UT_OK) << v.pin;
    ASSERT_EQ(vexakey::tokenlib::DerivePinCode(v.pin.c_str(), 8, code8), UT_OK) << v.pin;
    EXPECT_EQ(test_support::ToHex({code6.view().begin(), code6.view().end()}), v.code6) << v.pin;
    EXPECT_EQ(test_support::ToHex({code8.view().begin(), code8.view().end()}), v.code8) << v.pin;
  }
  vexakey::tokenlib::PinCode code;
  EXPECT_EQ(vexakey::tokenlib::DerivePinCode("", 6, code), UT_ERR_PIN_LENGTH);
  EXPECT_EQ(vexakey::tokenlib::DerivePinCode("12345678901234567", 6, code), UT_ERR_PIN_LENGTH);
}

TEST(ArgumentChecks, RefusedBeforeAnyCommand) {
  // The script is empty, so a command that slipped past a check would have no answer waiting.
  ReplayToken token(1, {});
  UT_HANDLE h = token.handle();
  const std::string label254(254, 'L');
  // Each of these three is wrong in one respect only, so the status tells which check refused it.
  UT_FILEINFO bad_type{0x1000, 3, 0x0F, 0x0F, 10};
  UT_FILEINFO bad_id{0xFF04, 0, 0x0F, 0x0F, 10};
  UT_FILEINFO bad_conditions{0x1000, 0, 0x01, 0x02, 10};
  const std::uint8_t key[16] = {};
  std::uint8_t buffer[8];
  std::uint32_t small_count = 4;
  // The calls run while the array is being initialised, and the loop below only compares the
  // results. The codes depend on the function: a PIN that is too long gives
  // ERROR_INVALID_PARAMETER in UT_ChangeUserPIN, while an empty one gives UT_ERR_PIN_LENGTH in
  // UT_UnblockUserPIN.
  struct Case {
    const char* name;
    UT_STATUS status, expected;
  } cases[] = {
      {"label of 254", UT_Format(h, label254.c_str(), "5937", "5937", 15, 15), UT_ERR_LABEL_LENGTH},
      {"retry count 16", UT_Format(h, "x", "5937", "5937", 16, 15), UT_ERR_RETRY_COUNT},
      {"empty PIN", UT_Format(h, "x", "", "5937", 15, 15), UT_ERR_PIN_LENGTH},
      {"null label", UT_Format(h, nullptr, "5937", "5937", 15, 15), UT_ERR_PARAM},
      {"file type 3", UT_CreateFile(h, &bad_type), UT_ERR_FILE_TYPE},
      {"file id 0xFF04", UT_CreateFile(h, &bad_id), UT_ERR_FILE_ID},
      {"conditions", UT_CreateFile(h, &bad_conditions), UT_ERR_ACCESS_CONDITION},
      {"delete on model 1", UT_DeleteFile(h, 0x1000), UT_ERR_MODEL_UNSUPPORTED},
      {"delete dir on model 1", UT_DeleteDir(h, 0x1000), UT_ERR_MODEL_UNSUPPORTED},
      {"key type 1, 15 bytes", UT_WriteKey(h, 1, 2, 0x0F, 0x0F, key, 15), UT_ERR_KEY_TYPE_LENGTH},
      {"key type 4", UT_WriteKey(h, 4, 2, 0x0F, 0x0F, key, 16), ERROR_INVALID_PARAMETER},
      {"key type 2 on model 1", UT_WriteKey(h, 2, 2, 0x0F, 0x0F, key, 16), UT_ERR_MODEL_UNSUPPORTED},
      {"count below length", UT_ReadFile(h, 0, buffer, 8, &small_count), UT_ERR_PARAM},
      {"change PIN too long", UT_ChangeUserPIN(h, "12345678901234567", "1"), ERROR_INVALID_PARAMETER},
      {"unblock empty PIN", UT_UnblockUserPIN(h, "5937", ""), UT_ERR_PIN_LENGTH},
      {"verify null", UT_VerifyUserPIN(h, nullptr), UT_ERR_PARAM},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  EXPECT_TRUE(ReplayToken::Commands().empty());
}

TEST(HexConversion, BothDirections) {
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x7F};
  // Two digits for each of the three bytes and a terminator.
  char text[7] = {};
  ASSERT_EQ(UT_HexToStr(bytes, 3, text), UT_OK);
  EXPECT_STREQ(text, "00AB7F");

  std::uint8_t out[4] = {};
  // An odd number of digits is read as if a zero stood in front: "abc" gives 0A BC.
  ASSERT_EQ(UT_StrToHex("abc", 3, out), UT_OK);
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xBC);
  ASSERT_EQ(UT_StrToHex("0aFf", 4, out), UT_OK);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(UT_StrToHex("0g", 2, out), UT_ERR_HEX_DIGIT);
  EXPECT_EQ(UT_StrToHex(nullptr, 2, out), UT_ERR_PARAM);
  EXPECT_EQ(UT_HexToStr(nullptr, 1, text), UT_ERR_PARAM);
}

TEST(Digests, OpenSslValues) {
  std::uint8_t md5[16], sha1[20];
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  // A null handle is accepted here: the digest is computed without a token.
  ASSERT_EQ(UT_MD5(nullptr, abc, 3, md5), UT_OK);
  ASSERT_EQ(UT_SHA1(nullptr, abc, 3, sha1), UT_OK);
  // Published test vectors for "abc" (RFC 1321, FIPS 180).
  EXPECT_EQ(test_support::ToHex({md5, md5 + 16}), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(test_support::ToHex({sha1, sha1 + 20}), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(UT_MD5(nullptr, nullptr, 3, md5), ERROR_INVALID_PARAMETER);
}

}  // namespace
