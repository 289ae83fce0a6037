// The field lookups every reader of a router reply uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "vexakey/router/router_reply.h"

namespace {

using namespace vexakey::router;

struct LookupCase {
  std::string reply;
  std::string key;
  std::size_t limit;
  std::optional<std::string> value;
};

TEST(RouterReply, FieldToAmpersand) {
  const LookupCase cases[] = {
      {"version=2&status=0&", "status=", 19, "0"},
      {"status=&challenge=x\n", "status=", 19, ""},         // empty value
      {"xstatus=5&status=0&", "status=", 19, "5"},           // the first occurrence, anywhere
      {"status=0", "status=", 19, std::nullopt},             // no "&" after it
      {"version=2&", "status=", 19, std::nullopt},           // no key
      {"status=" + std::string(30, '7') + "&", "status=", 19, std::string(19, '7')},
      {"&status=1\n&", "status=", 19, "1\n"},                // a line end is no end here
  };
  for (const LookupCase& c : cases) EXPECT_EQ(FieldToAmpersand(c.reply, c.key, c.limit), c.value) << c.reply;
}

TEST(RouterReply, FieldToLineEnd) {
  const LookupCase cases[] = {
      {"status=0&challenge=abc\r\n", "challenge=", 99, "abc"},
      {"status=0&challenge=abc\n", "challenge=", 99, "abc"},
      {"status=0&challenge=abc", "challenge=", 99, std::nullopt},  // no line end: missing
      {"challenge=abc\r\r\n", "challenge=", 99, "abc\r"},          // one "\r" only
      {"challenge=\r\n", "challenge=", 99, ""},
      {"psk=a&b\n", "psk=", 59, "a&b"},
      {"challenge=" + std::string(120, 'c') + "\n", "challenge=", 99, std::string(99, 'c')},
  };
  for (const LookupCase& c : cases) EXPECT_EQ(FieldToLineEnd(c.reply, c.key, c.limit), c.value) << c.reply;
}

TEST(RouterReply, FindFieldFromAnOffsetTellsWhereTheValueEnded) {
  const std::string reply = "a=1&b=2&a=3&";
  const auto first = FindField(reply, "a=", FieldEnd::kAmpersand);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->value, "1");
  EXPECT_EQ(first->end, 3u);
  const auto next = FindField(reply, "a=", FieldEnd::kAmpersand, first->end);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->value, "3");
  EXPECT_FALSE(FindField(reply, "a=", FieldEnd::kAmpersand, reply.size() + 1));
}

TEST(RouterReply, MessageLookup) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"status=-3&message=denied\r\n", "denied"},
      {"status=-3&message=a&b\n", "a&b"},                       // the line end comes first
      {"status=-3&message=denied&status=x", "denied"},          // no line end: up to "&"
      {"status=-3&message=the end", "the end"},                 // no line end, no "&": the rest
      {"status=-3&", std::nullopt},
      {"message=" + std::string(100, 'm') + "\n", std::string(69, 'm')},
      {"message=" + std::string(100, 'm'), std::string(69, 'm')},
  };
  for (const auto& [reply, message] : cases) EXPECT_EQ(MessageField(reply), message) << reply;
}

TEST(RouterReply, NumbersReadLikeDecimalText) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::pair<std::string, std::int64_t> cases[] = {
      {"0", 0},          {"", 0},           {"abc", 0},      {"-110", -110},
      {" 42", 42},       {"\t+7", 7},       {"12abc", 12},   {"01", 1},
      {"-", 0},          {"- 1", 0},        {"+-1", 0},
      {"9223372036854775807", kMax},        {"-9223372036854775808", kMin},
      {"9223372036854775808", kMax},        {"99999999999999999999", kMax},
      {"-99999999999999999999", kMin},      {"-9223372036854775809", kMin},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(ReadNumber(text), number) << text;
}

TEST(RouterReply, ContainmentAnywhere) {
  EXPECT_TRUE(Contains("status=-1&message=x=-8\n", "=-8"));
  EXPECT_TRUE(Contains("status=01&", "status=0"));
  EXPECT_FALSE(Contains("status=-18&", "=-8"));
  EXPECT_FALSE(Contains("", "status="));
}

}  // namespace
