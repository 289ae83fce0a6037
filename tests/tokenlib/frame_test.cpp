// The library's frame: model from the answer-to-reset, status-word mapping, the one
// command exchange, and the handle-to-name lookup.
#include <gtest/gtest.h>

#include "apdu_exchange.h"
#include "connection_table.h"
#include "response_pending.h"
#include "sim_tokens.h"
#include "token_model.h"
#include "UTCommand.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes AtrWith(std::uint8_t byte4, std::uint8_t byte5) {
  return {0x3B, 0x9F, 0x95, 0x81, byte4, byte5, 0x80, 0x00};
}

TEST(ModelFromAtr, ByteFourNamesTheModelAndByteFiveSplitsThreeFromFour) {
  struct Case {
    std::uint8_t byte4, byte5;
    TokenModel model;
  } cases[] = {
      {0x15, 0x00, UT_MODEL_1}, {0x15, 0xFF, UT_MODEL_1}, {0x01, 0x77, UT_MODEL_2},
      {0x03, 0x00, UT_MODEL_3}, {0x03, 0x3F, UT_MODEL_3}, {0x03, 0x40, UT_MODEL_4},
      {0x03, 0xFF, UT_MODEL_4}, {0x02, 0x40, UT_MODEL_NONE}, {0x00, 0x00, UT_MODEL_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vexakey::tokenlib::ModelFromAtr(AtrWith(c.byte4, c.byte5)), c.model)
        << std::hex << int{c.byte4} << " " << int{c.byte5};
  }
  EXPECT_EQ(vexakey::tokenlib::ModelFromAtr(Bytes{0x3B, 0x9F, 0x95, 0x81}), UT_MODEL_NONE);  // too short
  EXPECT_EQ(vexakey::tokenlib::ModelFromAtr(Bytes{0x3B, 0x9F, 0x95, 0x81, 0x03}), UT_MODEL_NONE);
}

TEST(QueryModel, EverySimulatedModelIsRecognised) {
  test_support::SimTokens sim;
  for (int model = 1; model <= 4; ++model) {
    const std::string name = "m" + std::to_string(model);
    sim.CreateInserted(name, 0, model);
    UT_HANDLE handle = nullptr;
    ASSERT_EQ(UTConnectDev(sim.ReaderName(0).c_str(), &handle), UT_OK);
    TokenModel found = UT_MODEL_NONE;
    EXPECT_EQ(vexakey::tokenlib::QueryModel(handle, &found), UT_OK);
    EXPECT_EQ(found, model);
    UTDisconnectDev(handle);
    sim.Remove(0);
  }
}

TEST(StatusFromWord, NineThousandIsSuccessOthersCarryTheWord) {
  using vexakey::tokenlib::SuccessRule;
  struct Case {
    std::uint16_t sw;
    SuccessRule rule;
    UT_STATUS expected;
  } cases[] = {
      {0x9000, SuccessRule::k9000Only, UT_OK},
      {0x6A82, SuccessRule::k9000Only, 0x80106A82},
      {0x6110, SuccessRule::k9000Only, 0x80106110},
      {0x6110, SuccessRule::k9000Or61xx, UT_OK},
      {0x6A82, SuccessRule::k9000Or61xx, 0x80106A82},
      {0x63C2, SuccessRule::k9000Only, 0x801063C2},
      {0x9001, SuccessRule::k9000Only, 0x80109001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vexakey::tokenlib::StatusFromWord(c.sw, c.rule), c.expected) << std::hex << c.sw;
}

// The one 61xx rule of the exchange, the bulk blocks and the HID channel.
TEST(ResponsePending, SixtyOneXxAnnouncesWhatGetResponseFetches) {
  struct Case {
    std::uint16_t sw;
    std::optional<std::size_t> exactly;
    bool announced, fetch;
    std::uint8_t le;
  } cases[] = {
      {0x6110, std::nullopt, true, true, 0x10},
      {0x6100, std::nullopt, true, true, 0x00},  // 256 bytes
      {0x6110, 16, true, true, 0x10},
      {0x6160, 16, true, false, 0x60},            // another length than the block
      {0x6100, 256, true, true, 0x00},
      {0x9000, std::nullopt, false, false, 0x00},
      {0x6A82, 16, false, false, 0x82},
      {0x6C10, std::nullopt, false, false, 0x10},  // wrong Le is no announcement
  };
  for (const Case& c : cases) {
    const vexakey::tokenlib::PendingAnswer pending = vexakey::tokenlib::ReadPending(c.sw, c.exactly);
    EXPECT_EQ(pending.announced, c.announced) << std::hex << c.sw;
    EXPECT_EQ(pending.fetch, c.fetch) << std::hex << c.sw;
    if (c.fetch) {
      EXPECT_EQ(pending.le, c.le) << std::hex << c.sw;
    }
  }
}

TEST(Exchange, ChipStatusWordAndTransportErrorsComeBackAsStatuses) {
  test_support::SimTokens sim;
  sim.CreateInserted("alice", 0);
  UT_HANDLE handle = nullptr;
  ASSERT_EQ(UTConnectDev(sim.ReaderName(0).c_str(), &handle), UT_OK);
  vexakey::tokenlib::ApduReply reply;
  const vexakey::tokenlib::Apdu unknown(0x00, 0x7E, 0x00, 0x00);
  EXPECT_EQ(vexakey::tokenlib::Exchange(handle, unknown, reply), 0x80106D00u);
  EXPECT_EQ(reply.sw, 0x6D00);

  vexakey::tokenlib::Apdu challenge(0x00, 0x84, 0x00, 0x00);
  challenge.AddByte(0x08);
  EXPECT_EQ(vexakey::tokenlib::Exchange(handle, challenge, reply), UT_OK);
  EXPECT_EQ(reply.length, 8u);

  vexakey::tokenlib::Apdu too_long(0x80, 0xD6, 0x00, 0x00);
  too_long.Add(Bytes(509, 0x00));  // 513 bytes do not fit the command buffer
  EXPECT_TRUE(too_long.overflowed());
  EXPECT_EQ(vexakey::tokenlib::Exchange(handle, too_long, reply), UT_ERR_PARAM);

  sim.Remove(0);
  EXPECT_EQ(vexakey::tokenlib::Exchange(handle, challenge, reply), UTC_W_REMOVED_CARD);
  UTDisconnectDev(handle);
}

TEST(ConnectionTable, NameOfAHandle) {
  vexakey::tokenlib::ConnectionTable table;
  char name[vexakey::tokenlib::kReaderNameSize];
  int a = 0, b = 0;
  EXPECT_EQ(table.NameOf(nullptr, name), UT_ERR_OPERATION);
  EXPECT_EQ(table.NameOf(&a, name), UT_ERR_NO_SUCH_HANDLE);

  const std::string longest(127, 'r');
  ASSERT_TRUE(table.Record(longest.c_str(), &a));
  ASSERT_TRUE(table.Record("Reader HID 1", &b));
  ASSERT_EQ(table.NameOf(&a, name), UT_OK);
  EXPECT_EQ(std::string(name), longest);
  ASSERT_EQ(table.NameOf(&b, name), UT_OK);
  EXPECT_STREQ(name, "Reader HID 1");

  table.Forget(&a);
  EXPECT_EQ(table.NameOf(&a, name), UT_ERR_NO_SUCH_HANDLE);
  ASSERT_TRUE(table.Record("again", &a));  // the freed slot is taken again
  EXPECT_EQ(table.NameOf(&a, name), UT_OK);
}

}  // namespace
