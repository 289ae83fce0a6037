// The script's line format and which rule holds for the n-th request of a name.
#include "vexakey/router_emulator/script.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vexakey::router_emulator {
namespace {

// Follows a script from text to use: ParseRule turns one line into a Rule or an error text,
// ParseScript gathers the rules of a whole text and adds the line number to an error, Find picks
// the rule for a request name and its occurrence, and Describe turns a rule back into a line. The
// small builders here make the expected rules, so that a parsed rule can be compared as a whole.
// The tests share no state.
Rule MakeRule(RequestName request, int occurrence, Action action, std::string value = {},
              std::string stolen_action = {}, int seconds = 0, int http_status = 0, std::uint64_t bytes = 0) {
  // The members are filled by position, so this order has to match the declaration of Rule. The
  // seconds and the HTTP status are both int, and a swap of the two would still compile.
  return Rule{request, occurrence, action, std::move(value), std::move(stolen_action), seconds, http_status, bytes};
}

// The HTTP status goes into a number field of its own, unlike the status action, which keeps its
// argument as text in value.
Rule HttpRule(RequestName request, int occurrence, int status) {
  return MakeRule(request, occurrence, Action::kHttp, "", "", 0, status);
}

// The size is 64 bits wide because the largest one accepted, 4294967296, is one more than 32 bits
// can hold.
Rule HugeRule(RequestName request, std::uint64_t bytes) {
  return MakeRule(request, 0, Action::kHuge, "", "", 0, 0, bytes);
}

TEST(ScriptRule, ReadsEveryAction) {
  struct Case {
    const char* line;
    Rule rule;
  };
  // Occurrence 0 stands for a line without ":n". Extra blanks between words and at the end are
  // dropped, but an action text keeps its inner blank: "-11   clear it  " gives "-11" and "clear
  // it". After raw, the two-character escapes become real control characters, and no text at all
  // is a valid empty reply. The limits 300, 599, 3600, 0 and 4294967296 are themselves accepted.
  const Case cases[] = {
      {"start normal", MakeRule(RequestName::kStart, 0, Action::kNormal)},
      {"response:2 status -8", MakeRule(RequestName::kResponse, 2, Action::kStatus, "-8")},
      {"stop version 1", MakeRule(RequestName::kStop, 0, Action::kVersion, "1")},
      {"start stolen -110 clear", MakeRule(RequestName::kStart, 0, Action::kStolen, "-110", "clear")},
      {"start:1  stolen  -11   clear it  ", MakeRule(RequestName::kStart, 1, Action::kStolen, "-11", "clear it")},
      {"getconnstat hang 40", MakeRule(RequestName::kGetConnStat, 0, Action::kHang, "", "", 40)},
      {"echo:6 drop", MakeRule(RequestName::kEcho, 6, Action::kDrop)},
      {"stopresponse noeol", MakeRule(RequestName::kStopResponse, 0, Action::kNoLineEnd)},
      {"loadgrouplist raw version=2&status=0\\r\\n", MakeRule(RequestName::kLoadGroupList, 0, Action::kRaw,
                                                                "version=2&status=0\r\n")},
      {"loaduserconf raw a\\\\b\\tc", MakeRule(RequestName::kLoadUserConf, 0, Action::kRaw, "a\\b\tc")},
      {"stolenreport raw", MakeRule(RequestName::kStolenReport, 0, Action::kRaw, "")},
      {"start http 500", HttpRule(RequestName::kStart, 0, 500)},
      {"echo:2 http 300", HttpRule(RequestName::kEcho, 2, 300)},
      {"getconnstat http 599", HttpRule(RequestName::kGetConnStat, 0, 599)},
      {"response slow 30", MakeRule(RequestName::kResponse, 0, Action::kSlow, "", "", 30)},
      {"stop slow 3600", MakeRule(RequestName::kStop, 0, Action::kSlow, "", "", 3600)},
      {"start huge 1048576", HugeRule(RequestName::kStart, 1048576)},
      {"start huge 0", HugeRule(RequestName::kStart, 0)},
      {"loaduserconf huge 4294967296", HugeRule(RequestName::kLoadUserConf, std::uint64_t{4} << 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Rule rule;
    std::string error;
    ASSERT_TRUE(ParseRule(c.line, rule, error)) << error;
    // Compares all that Rule's equality covers, so a value stored in the wrong field fails as
    // well.
    EXPECT_EQ(rule, c.rule);
  }
}

TEST(ScriptRule, RefusesWhatItCannotRead) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Each action has one message for missing, surplus, malformed and out-of-range arguments alike.
  // The large sizes guard against wrapping: 4294967297 cut to 32 bits would be 1, and
  // 18446744073709551616 is 2^64, which would wrap to 0 in 64 bits; both would then pass as valid
  // sizes.
  const Case cases[] = {
      {"start", "a rule needs a request and an action"},
      {"begin status 0", "unknown request \"begin\""},
      {"start:0 drop", "the occurrence after ':' must be a number from 1"},
      {"start:x drop", "the occurrence after ':' must be a number from 1"},
      {"start explode", "unknown action \"explode\""},
      {"start status", "status takes one word"},
      {"start status -8 -5", "status takes one word"},
      {"start stolen -11", "stolen takes a status and an action text"},
      {"start hang", "hang takes a number of seconds from 0 to 3600"},
      {"start hang 3601", "hang takes a number of seconds from 0 to 3600"},
      {"start hang -1", "hang takes a number of seconds from 0 to 3600"},
      {"start drop now", "drop takes no arguments"},
      {"start raw a\\qb", "raw knows only the escapes \\r, \\n, \\t and \\\\"},
      {"start raw ends\\", "raw knows only the escapes \\r, \\n, \\t and \\\\"},
      {"start http", "http takes an HTTP status from 300 to 599"},
      {"start http 200", "http takes an HTTP status from 300 to 599"},
      {"start http 299", "http takes an HTTP status from 300 to 599"},
      {"start http 600", "http takes an HTTP status from 300 to 599"},
      {"start http 5OO", "http takes an HTTP status from 300 to 599"},
      {"start http 500 503", "http takes an HTTP status from 300 to 599"},
      {"start slow", "slow takes a number of seconds from 0 to 3600"},
      {"start slow 3601", "slow takes a number of seconds from 0 to 3600"},
      {"start slow 1.5", "slow takes a number of seconds from 0 to 3600"},
      {"start huge", "huge takes a number of bytes from 0 to 4294967296 (4 GiB)"},
      {"start huge 4294967297", "huge takes a number of bytes from 0 to 4294967296 (4 GiB)"},
      {"start huge 18446744073709551616", "huge takes a number of bytes from 0 to 4294967296 (4 GiB)"},
      {"start huge 99999999999999999999", "huge takes a number of bytes from 0 to 4294967296 (4 GiB)"},
      {"start huge -1", "huge takes a number of bytes from 0 to 4294967296 (4 GiB)"},
      {"start huge 1M", "huge takes a number of bytes from 0 to 4294967296 (4 GiB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Rule rule;
    std::string error;
    EXPECT_FALSE(ParseRule(c.line, rule, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(Script, SkipsCommentsAndNamesTheFailingLine) {
  Script script;
  std::string error;
  // Only two of the four lines are rules: the comment and the empty line are skipped, while a
  // carriage return at the end and blanks at the start are tolerated.
  ASSERT_TRUE(ParseScript("# every start stalls\n\nstart hang 30\r\n  response:1 status -8\n", script, error)) << error;
  EXPECT_EQ(script.size(), 2u);

  Script broken;
  EXPECT_FALSE(ParseScript("start drop\n# fine so far\nstart status\n", broken, error));
  EXPECT_EQ(error, "line 3: status takes one word");
}

TEST(Script, FindsTheOccurrencesOwnRuleFirstAndTheLatestOfEach) {
  Script script;
  std::string error;
  // For start, request 2 has rules of its own, -2 and then -4, and the later one wins. Requests 1
  // and 3 have none and fall back to the general rules, -1 and then -3, where again the later one
  // wins.
  ASSERT_TRUE(ParseScript("start status -1\n"
                          "start:2 status -2\n"
                          "start status -3\n"
                          "start:2 status -4\n"
                          "echo:1 drop\n",
                          script, error));
  struct Case {
    RequestName request;
    int occurrence;
    const char* value;  // nullptr: no rule
  };
  // The empty value for echo:1 is a rule that was found, as drop carries no text. It differs from
  // nullptr, where no rule applies: echo:1 does not extend to the second echo, and stop is not in
  // the script.
  const Case cases[] = {
      {RequestName::kStart, 1, "-3"}, {RequestName::kStart, 2, "-4"}, {RequestName::kStart, 3, "-3"},
      {RequestName::kEcho, 1, ""},    {RequestName::kEcho, 2, nullptr}, {RequestName::kStop, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.request)) + ":" + std::to_string(c.occurrence));
    const Rule* rule = script.Find(c.request, c.occurrence);
    if (!c.value) {
      EXPECT_EQ(rule, nullptr);
      // There is no rule to look into, so the checks below must be skipped.
      continue;
    }
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->value, c.value);
  }
}

TEST(Script, DescribesRulesWithoutRawText) {
  Rule rule;
  std::string error;
  ASSERT_TRUE(ParseRule("response:3 raw status=0&psk=Secret\\n", rule, error));
  // Raw text can hold a secret, as here, so only its length is shown. It is counted after the
  // escapes are resolved: 19 visible characters and one line feed make 20.
  EXPECT_EQ(Describe(rule), "response:3 raw (20 characters)");
  ASSERT_TRUE(ParseRule("start stolen -11 clear", rule, error));
  // The same Rule object held "response:3 raw" before; no ":3" here shows that parsing does not
  // leave the old occurrence behind.
  EXPECT_EQ(Describe(rule), "start stolen -11 clear");
  // For these actions the description is the script line itself, with the number taken from the
  // field that belongs to the action.
  for (const char* line : {"echo:4 http 503", "stop slow 90", "response huge 2147483648"}) {
    ASSERT_TRUE(ParseRule(line, rule, error)) << error;
    EXPECT_EQ(Describe(rule), line);
  }
}

}  // namespace
}  // namespace vexakey::router_emulator