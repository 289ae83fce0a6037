// The virtual card behind vsmartcard-vpcd: the framing of the vpicc protocol however
// the bytes arrive, what each message asks, the simulated chip answering with its
// image saved after every change, and the foreign card with its record.
#include <gtest/gtest.h>

#include <fstream>

#include "foreign_card.h"
#include "temp_dir.h"
#include "vpicc_card.h"
#include "vexakey/tokensim/image_file.h"
#include "vexakey/vexatoken/token_store.h"
#include "vexakey/vexatoken/vpicc_framing.h"

namespace {

using vexakey::vexatoken::Bytes;
using vexakey::vexatoken::ReaderMessage;

TEST(VpiccFraming, MessagesComeWholeHoweverTheStreamIsCut) {
  // Power on, ATR request, GET CHALLENGE (5 bytes), an empty message.
  const Bytes stream = {0x00, 0x01, 0x01, 0x00, 0x01, 0x04, 0x00, 0x05, 0x00, 0x84, 0x00, 0x00, 0x08, 0x00, 0x00};
  const std::vector<Bytes> expected = {{0x01}, {0x04}, {0x00, 0x84, 0x00, 0x00, 0x08}, {}};
  for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
    vexakey::vexatoken::FrameReader reader;
    std::vector<Bytes> messages;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.Feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
      while (auto message = reader.Next()) messages.push_back(*message);
    }
    EXPECT_EQ(messages, expected) << "pieces of " << piece;
    EXPECT_EQ(reader.pending(), 0u);
  }
  vexakey::vexatoken::FrameReader partial;
  partial.Feed(Bytes{0x01, 0x00, 0xAA});  // 256 bytes announced, one there
  EXPECT_FALSE(partial.Next());
  EXPECT_EQ(partial.pending(), 3u);
}

TEST(VpiccFraming, FramesCarryABigEndianLength) {
  EXPECT_EQ(vexakey::vexatoken::Frame(Bytes{0x90, 0x00}), (Bytes{0x00, 0x02, 0x90, 0x00}));
  const auto long_frame = vexakey::vexatoken::Frame(Bytes(300, 0x11));
  ASSERT_TRUE(long_frame);
  EXPECT_EQ(Bytes(long_frame->begin(), long_frame->begin() + 2), (Bytes{0x01, 0x2C}));
  EXPECT_TRUE(vexakey::vexatoken::Frame(Bytes(65535)));
  EXPECT_FALSE(vexakey::vexatoken::Frame(Bytes(65536)));
}

TEST(VpiccFraming, ControlBytesAndCommands) {
  const struct {
    Bytes message;
    ReaderMessage kind;
  } cases[] = {
      {{0x00}, ReaderMessage::kPowerOff}, {{0x01}, ReaderMessage::kPowerOn},
      {{0x02}, ReaderMessage::kReset},    {{0x04}, ReaderMessage::kAtrRequest},
      {{0x03}, ReaderMessage::kUnknown},  {{}, ReaderMessage::kUnknown},
      {{0x00, 0xA4}, ReaderMessage::kCommand},
  };
  for (const auto& c : cases) EXPECT_EQ(vexakey::vexatoken::Classify(c.message), c.kind) << c.message.size();
}

class VirtualCardTest : public ::testing::Test {
 protected:
  std::filesystem::path Token(bool answer61xx) {
    const auto path = dir.path() / "card.vxt";
    const vexakey::vexatoken::TokenStore store(vexakey::transport::SimDirectory(dir.path(), 1));
    EXPECT_EQ(store.Create(path, vexakey::tokensim::MakeBlankToken(2, {8, 7, 6, 5, 4, 3, 2, 1}, answer61xx)), "");
    return path;
  }
  test_support::TempDir dir;
};

TEST_F(VirtualCardTest, AnswersTheAtrRequestAndCommandsOnly) {
  vexakey::vexatoken::VirtualCard card(Token(false));
  EXPECT_FALSE(card.Answer(Bytes{0x01}));  // power on: no answer
  EXPECT_EQ(card.Answer(Bytes{0x04}), vexakey::tokensim::AtrForModel(2));
  EXPECT_EQ(card.Answer(Bytes{0x80, 0xCA, 0x00, 0x01, 0x08}), (Bytes{8, 7, 6, 5, 4, 3, 2, 1, 0x90, 0x00}));
  EXPECT_EQ(card.Answer(Bytes{0x00, 0x7E, 0x00, 0x00}), (Bytes{0x6D, 0x00}));
  EXPECT_FALSE(card.Answer(Bytes{0x07}));  // unknown control byte
}

// Power off, power on and reset all start the chip afresh: data it held back is gone.
TEST_F(VirtualCardTest, EveryPowerChangeStartsTheChipAfresh) {
  vexakey::vexatoken::VirtualCard card(Token(true));
  const Bytes get_challenge = {0x00, 0x84, 0x00, 0x00, 0x08}, get_response = {0x00, 0xC0, 0x00, 0x00, 0x08};
  for (const std::uint8_t control : {std::uint8_t{0x00}, std::uint8_t{0x01}, std::uint8_t{0x02}}) {
    EXPECT_EQ(card.Answer(get_challenge), (Bytes{0x61, 0x08}));
    EXPECT_FALSE(card.Answer(Bytes{control}));
    EXPECT_EQ(card.Answer(get_response), (Bytes{0x69, 0x85})) << "control " << int{control};
  }
  EXPECT_EQ(card.Answer(get_challenge), (Bytes{0x61, 0x08}));
  EXPECT_EQ(card.Answer(get_response)->size(), 10u);
}

// Every change the chip makes is in the image file before the answer leaves; a damaged
// image makes the chip answer 6F00 rather than stop.
TEST_F(VirtualCardTest, ChangesAreSavedAndADamagedImageAnswers6F00) {
  const auto path = dir.path() / "card.vxt";
  vexakey::tokensim::TokenImage image = vexakey::tokensim::MakeBlankToken(2, {}, false);
  vexakey::tokensim::Directory mf;
  mf.id = vexakey::tokensim::kMasterFileId;
  mf.name = {0x11, 0x22, 0x33, 0x44, 0x55};
  mf.files = {vexakey::tokensim::ElementaryFile{0xEF01, 0, 0, 0x0F, 0x0F, Bytes(8)}};
  image.directories = {mf};
  const vexakey::vexatoken::TokenStore store(vexakey::transport::SimDirectory(dir.path(), 1));
  ASSERT_EQ(store.Create(path, image), "");

  vexakey::vexatoken::VirtualCard card(path);
  EXPECT_EQ(card.Answer(Bytes{0x00, 0xA4, 0x02, 0x00, 0x02, 0xEF, 0x01}), (Bytes{0x90, 0x00}));
  EXPECT_EQ(card.Answer(Bytes{0x00, 0xD6, 0x00, 0x00, 0x02, 0xAB, 0xCD}), (Bytes{0x90, 0x00}));
  vexakey::tokensim::ImageFile saved(path);
  std::string error;
  const vexakey::tokensim::TokenImage* now = saved.Current(error);
  ASSERT_NE(now, nullptr) << error;
  EXPECT_EQ(now->directories.at(0).files.at(0).contents, (Bytes{0xAB, 0xCD, 0, 0, 0, 0, 0, 0}));

  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not an image";
  EXPECT_EQ(card.Answer(Bytes{0x80, 0xCA, 0x00, 0x01, 0x08}), (Bytes{0x6F, 0x00}));
}

// The foreign card answers every command with a refusal and records each one's header
// and length, never its data: a VERIFY sent to it by mistake leaves no PIN code behind.
TEST(ForeignCard, RefusesEverythingAndRecordsHeadersOnly) {
  test_support::TempDir dir;
  const auto record = dir.path() / "received.txt";
  const Bytes atr = {0x3B, 0x02, 0x14, 0x50};
  vexakey::vexatoken::ForeignCard card(atr, record);
  ASSERT_TRUE(card.ready());
  const struct {
    Bytes message;
    std::optional<Bytes> answer;
  } cases[] = {
      {{0x04}, atr},
      {{0x01}, std::nullopt},
      {{0x00, 0xA4, 0x00, 0x00, 0x02, 0x3F, 0x00}, Bytes{0x6A, 0x82}},
      {{0x00, 0x20, 0x00, 0xF1, 0x06, 0x35, 0x39, 0x33, 0x37, 0x35, 0x39}, Bytes{0x6D, 0x00}},
      {{0x80, 0xCA, 0x00, 0x01, 0x08}, Bytes{0x6D, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(card.Answer(c.message), c.answer) << c.message.size();
  std::ifstream in(record);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "00 A4 00 00, 7 bytes\n00 20 00 F1, 11 bytes\n80 CA 00 01, 5 bytes\n");
}

}  // namespace
