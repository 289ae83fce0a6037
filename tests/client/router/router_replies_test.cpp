// The replies of the key-login dialogue: start, response, state and echo, stop and stop
// response, and the line shown for a failed reply.
#include <gtest/gtest.h>

#include <string>

#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_reply.h"

namespace {

using namespace vexakey::router;

// `offered` is the protocol version the client asked with. `status` is the text expected in the
// result, which stays empty when the reply is turned down before its status value is kept.
struct StartCase {
  std::string reply;
  std::string offered;
  StartReplyOutcome outcome;
  std::string status;
};

// When several things are wrong, the earlier test decides. A reply with neither version nor
// status, such as "sta", gives kNoStatus, and a missing version shows only once a status is there.
TEST(StartReply, OutcomesInTheOrderOfTests) {
  using O = StartReplyOutcome;
  // Status -2 leads to a downgrade only if the router names version 1 and 2 was offered. With 1
  // already offered, or with the router naming 2, it is final, so a client cannot go on asking.
  const StartCase cases[] = {
      {"", "2", O::kNoStatus, ""},
      {"sta", "2", O::kNoStatus, ""},
      {"version=2&challenge=x\n", "2", O::kNoStatus, ""},
      {"status=0&challenge=x\n", "2", O::kNoVersion, ""},
      {"version=2&status=0\n", "2", O::kNoStatusValue, ""},
      {"version=2 x&status=0&challenge=x\n", "2", O::kNoVersion, ""},  // unusable version
      {"version=1&status=-2&", "2", O::kVersionDowngrade, ""},
      {"version=1&status=-2&", "1", O::kVersionFail, ""},             // already downgraded
      {"version=2&status=-2&", "2", O::kVersionFail, ""},
      {"version=2&status=0&challenge=0123456789abcdef\r\n", "2", O::kChallenge, "0"},
      {"version=2&status=&challenge=0123456789abcdef\n", "2", O::kChallenge, ""},  // empty status reads 0
      {"version=2&status=0&challenge=0123456789abcdef", "2", O::kNoChallenge, "0"},  // no line end
      {"version=2&status=0&challenge=ab cd\n", "2", O::kNoChallenge, "0"},
      {"version=2&status=-110&action=clear\n", "2", O::kStolenKey, "-110"},
      {"version=2&status=-11&action=keep\n", "2", O::kStolenKey, "-11"},
      {"version=2&status=-11&", "2", O::kNoAction, "-11"},
      {"version=2&status=-3&message=denied\n", "2", O::kRefused, "-3"},
      {"version=2&status=x&message=denied\n", "2", O::kNoChallenge, "x"},  // reads 0, so a challenge is due
  };
  for (const StartCase& c : cases) {
    const StartReply reply = InterpretStartReply(c.reply, c.offered);
    EXPECT_EQ(reply.outcome, c.outcome) << c.reply;
    EXPECT_EQ(reply.status, c.status) << c.reply;
  }
}

TEST(StartReply, ChallengeIsReadWithoutTheCarriageReturn) {
  const StartReply reply = InterpretStartReply("version=2&status=0&challenge=0123456789abcdef\r\n", "2");
  EXPECT_EQ(reply.outcome, StartReplyOutcome::kChallenge);
  EXPECT_EQ(reply.challenge, "0123456789abcdef");
  EXPECT_EQ(reply.version, "2");
}

// The caller needs the router's version for the next request, so it must be set although the
// outcome is a refusal.
TEST(StartReply, VersionIsKeptEvenWhenTheReplyFailsLater) {
  EXPECT_EQ(InterpretStartReply("version=1&status=-2&", "2").version, "1");
  EXPECT_EQ(InterpretStartReply("version=3&status=-9&", "2").version, "3");
  // The version is cut to four characters, so 12345 becomes 1234.
  EXPECT_EQ(InterpretStartReply("version=12345&status=0&challenge=c\n", "2").version, "1234");
  // A blank makes the value unusable: the version is left unset, not shortened to "2".
  EXPECT_FALSE(InterpretStartReply("version=2 x&status=0&", "2").version);
}

// The action keeps its blanks and loses only the line end. A text with "clear" inside it sets
// erase_key, while "lock" does not.
TEST(StartReply, StolenKeyActionAndErase) {
  const StartReply clear = InterpretStartReply("version=2&status=-110&action=please clear it\r\n", "2");
  EXPECT_EQ(clear.outcome, StartReplyOutcome::kStolenKey);
  EXPECT_EQ(clear.action, "please clear it");
  EXPECT_TRUE(clear.erase_key);
  const StartReply keep = InterpretStartReply("version=2&status=-11&action=lock\n", "2");
  EXPECT_FALSE(keep.erase_key);
}

// Status -11 would be kStolenKey in a start reply, but here it is an ordinary refusal. The version
// downgrade and the challenge work as they do for a start reply.
TEST(StopReply, NonZeroStatusIsRefusedWithoutStolenKeyHandling) {
  EXPECT_EQ(InterpretStopReply("version=2&status=-11&action=clear\n", "2").outcome, StartReplyOutcome::kRefused);
  EXPECT_EQ(InterpretStopReply("version=1&status=-2&", "2").outcome, StartReplyOutcome::kVersionDowngrade);
  const StartReply ok = InterpretStopReply("version=2&status=0&challenge=abcdefgh\n", "2");
  EXPECT_EQ(ok.outcome, StartReplyOutcome::kChallenge);
  EXPECT_EQ(ok.challenge, "abcdefgh");
}

// Every entry brings its own "&", so any one can be left out and the others still form a
// well-built reply.
const std::string kFields[] = {"lanip=10.0.0.1&", "securesubnet=10.0.0.0/24&", "ike=3DES-SHA1-modp1024-28800&",
                               "esp=3DES-SHA1-x-y&", "policy=1&"};
// Kept apart from kFields because it ends with a line end instead of "&" and has to come last.
constexpr std::string_view kPsk = "psk=s3cret!\r\n";

// `without` is an index into kFields. The default 99 lies past the last index, 4, so nothing is
// left out. `status` must bring its own "&".
std::string ResponseWith(std::string_view status, std::size_t without = 99) {
  std::string reply(status);
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    if (i != without) reply += kFields[i];
  }
  return reply + std::string(kPsk);
}

TEST(ResponseReply, AllFieldsAccepted) {
  const ResponseReply reply = InterpretResponseReply(ResponseWith("status=0&"), 1);
  EXPECT_EQ(reply.outcome, ResponseReplyOutcome::kAccepted);
  EXPECT_EQ(reply.lan_ip, "10.0.0.1");
  EXPECT_EQ(reply.secure_subnet, "10.0.0.0/24");
  EXPECT_EQ(reply.ike, "3DES-SHA1-modp1024-28800");
  EXPECT_EQ(reply.esp, "3DES-SHA1-x-y");
  EXPECT_EQ(reply.policy, "1");
  EXPECT_EQ(reply.psk, "s3cret!");
}

TEST(ResponseReply, EachMissingFieldFails) {
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    EXPECT_EQ(InterpretResponseReply(ResponseWith("status=0&", i), 1).outcome, ResponseReplyOutcome::kMissingField)
        << kFields[i];
  }
  // ResponseWith puts kPsk last, so cutting off its length removes exactly that field.
  std::string no_psk = ResponseWith("status=0&");
  no_psk.resize(no_psk.size() - kPsk.size());
  EXPECT_EQ(InterpretResponseReply(no_psk, 1).outcome, ResponseReplyOutcome::kMissingField);
}

// A value that is present but malformed gives the same outcome as an absent one. Examples are a
// host name as lanip, a /33 subnet, a quote in ike or psk, and an empty psk.
TEST(ResponseReply, UnusableValuesCountAsMissing) {
  const std::pair<std::string, std::string> replacements[] = {
      {"lanip=10.0.0.1&", "lanip=10.0.0.1;x&"},
      {"lanip=10.0.0.1&", "lanip=vpn.example.com&"},
      {"securesubnet=10.0.0.0/24&", "securesubnet=10.0.0.0/33&"},
      {"ike=3DES-SHA1-modp1024-28800&", "ike=3DES\"-SHA1-1024-x&"},
      {"esp=3DES-SHA1-x-y&", "esp=3DES&"},
      {"policy=1&", "policy=a b&"},
      {"psk=s3cret!\r\n", "psk=s3 cret\n"},
      {"psk=s3cret!\r\n", "psk=s3\"cret\n"},
      {"psk=s3cret!\r\n", "psk=\n"},
  };
  for (const auto& [good, bad] : replacements) {
    std::string reply = ResponseWith("status=0&");
    // Each `good` text must occur exactly so in the built reply: otherwise find returns npos and
    // replace throws. A change to kFields or kPsk needs the same change in the table above.
    reply.replace(reply.find(good), good.size(), bad);
    EXPECT_EQ(InterpretResponseReply(reply, 1).outcome, ResponseReplyOutcome::kMissingField) << bad;
  }
}

// A key the client cannot take whole is refused with the reason, never cut: a cut key
// would fail only later, looking like a wrong one.
TEST(ResponseReply, AKeyThatDoesNotFitIsRefusedWithTheReason) {
  using O = ResponseReplyOutcome;
  const std::string at_limit(kPskLimit, 'k');
  const struct {
    const char* name;
    std::string psk_field;  // from "psk=" to the end of the reply
    O outcome;
    KeyFault fault;
    std::string psk;  // the key taken
  } cases[] = {
      {"exactly at the limit", "psk=" + at_limit + "\r\n", O::kAccepted, KeyFault::kNone, at_limit},
      {"at the limit, LF only", "psk=" + at_limit + "\n", O::kAccepted, KeyFault::kNone, at_limit},
      {"blank lines after it", "psk=s3cret!\r\n\r\n\n", O::kAccepted, KeyFault::kNone, "s3cret!"},
      {"one over the limit", "psk=" + at_limit + "x\r\n", O::kUnfitKey, KeyFault::kTooLong, ""},
      {"300 characters", "psk=" + std::string(300, 'k') + "\r\n", O::kUnfitKey, KeyFault::kTooLong, ""},
      {"a CR inside", "psk=s3\rcret\r\n", O::kUnfitKey, KeyFault::kLineEnd, ""},
      {"a CR at its end", "psk=s3cret\r\r\n", O::kUnfitKey, KeyFault::kLineEnd, ""},
      {"an LF inside", "psk=s3\ncret\r\n", O::kUnfitKey, KeyFault::kLineEnd, ""},
      {"CR LF inside", "psk=s3\r\ncret\r\n", O::kUnfitKey, KeyFault::kLineEnd, ""},
      {"an LF inside, no line end after", "psk=s3\ncret", O::kUnfitKey, KeyFault::kLineEnd, ""},
      {"a NUL inside", std::string("psk=s3\0cret\r\n", 13), O::kUnfitKey, KeyFault::kNul, ""},
      {"too long with a NUL", "psk=" + at_limit + std::string(1, '\0') + "\n", O::kUnfitKey, KeyFault::kNul, ""},
      // Unusable characters and the empty key stay a missing field.
      {"a blank inside", "psk=s3 cret\r\n", O::kMissingField, KeyFault::kNone, ""},
      {"empty", "psk=\r\n", O::kMissingField, KeyFault::kNone, ""},
      {"no line end", "psk=s3cret", O::kMissingField, KeyFault::kNone, ""},
  };
  for (const auto& c : cases) {
    std::string reply = ResponseWith("status=0&");
    reply.replace(reply.find(kPsk), kPsk.size(), c.psk_field);
    const ResponseReply answer = InterpretResponseReply(reply, 1);
    EXPECT_EQ(answer.outcome, c.outcome) << c.name;
    EXPECT_EQ(answer.key_fault, c.fault) << c.name;
    EXPECT_EQ(answer.psk, c.psk) << c.name;
  }
}

TEST(ResponseReply, KeyFaultLinesSayWhyWithoutTheKey) {
  EXPECT_EQ(KeyFaultLine(KeyFault::kTooLong), "The preshared key from the router is longer than 59 characters.");
  EXPECT_EQ(KeyFaultLine(KeyFault::kLineEnd), "The preshared key from the router holds a line end.");
  EXPECT_EQ(KeyFaultLine(KeyFault::kNul), "The preshared key from the router holds a NUL character.");
  EXPECT_EQ(KeyFaultLine(KeyFault::kNone), "");
}

// The number is which challenge this reply answers. Status -8 or -5 asks for a new one on tries 1
// and 2, and on try 3 the same -8 is a refusal.
TEST(ResponseReply, RefusalsAndChallengeRetries) {
  using O = ResponseReplyOutcome;
  const std::tuple<std::string, int, O> cases[] = {
      {"status=-8&message=bad response\n", 1, O::kRetryChallenge},
      {"status=-5&", 2, O::kRetryChallenge},
      {"status=-8&", 3, O::kRefused},  // the third challenge was the last
      {"status=-3&message=x=-8\n", 1, O::kRetryChallenge},  // "=-8" anywhere counts
      {"status=1&", 1, O::kRefused},
      {"status=0\n", 1, O::kRefused},  // no "&" after the status value
      {"abcd", 1, O::kNoStatus},
      {"lanip=10.0.0.1&", 1, O::kNoStatus},
  };
  for (const auto& [reply, challenge_try, outcome] : cases) {
    EXPECT_EQ(InterpretResponseReply(reply, challenge_try).outcome, outcome) << reply;
  }
}

// A plain search for "status=0", not a number comparison: "status=01" matches, while in
// "status=-0" the minus sign breaks the match.
TEST(TunnelState, UpWhenStatusZeroOccursAnywhere) {
  const std::pair<std::string, bool> cases[] = {
      {"status=0&", true}, {"status=01&", true}, {"x=1&status=0", true},
      {"status=1&", false}, {"status=-0&", false}, {"", false}};
  for (const auto& [reply, up] : cases) EXPECT_EQ(ReportsTunnelUp(reply), up) << reply;
}

// A line end closes the status value here as "&" does, so "status=-3\n" keeps "-3". With neither,
// as in "status= 7", the status stays empty and the reply fails.
TEST(StopResponseReply, ConfirmationsRetriesAndFailures) {
  using O = StopResponseOutcome;
  const std::tuple<std::string, int, O, std::string> cases[] = {
      {"status=-18&", 1, O::kConfirmed, "-18"},
      {"status=0&", 1, O::kConfirmed, "0"},
      {"status= 0\r\n", 1, O::kConfirmed, " 0"},    // read up to the line end: reads 0
      {"status=-3&x=0&", 1, O::kConfirmed, "-3"},   // "=0" anywhere
      {"status=-8&", 1, O::kRetryChallenge, "-8"},
      {"status=-5\n", 2, O::kRetryChallenge, "-5"},
      {"status=-8&", 3, O::kFailed, "-8"},
      {"status=-3&message=busy\n", 1, O::kFailed, "-3"},
      {"status=-3\n", 1, O::kFailed, "-3"},
      {"status= 7", 1, O::kFailed, ""},
      {"stat", 1, O::kNoStatus, ""},
  };
  for (const auto& [reply, challenge_try, outcome, status] : cases) {
    const StopResponseReply result = InterpretStopResponseReply(reply, challenge_try);
    EXPECT_EQ(result.outcome, outcome) << reply;
    EXPECT_EQ(result.status, status) << reply;
  }
}

// 100 characters of message come out as 69, not counting the text in front. A reply without a
// message gives no line at all, rather than one with an empty message.
TEST(FailedReply, ResponseCodeLineWithTheMessageCutTo69) {
  EXPECT_EQ(ResponseCodeLine("-3", "denied"), "Response code:(-3); message:denied");
  EXPECT_EQ(FailedReplyLine("version=2&status=-3&message=denied\r\n", "-3"), "Response code:(-3); message:denied");
  EXPECT_EQ(FailedReplyLine("status=-3&message=" + std::string(100, 'm') + "\n", "-3"),
            "Response code:(-3); message:" + std::string(69, 'm'));
  EXPECT_FALSE(FailedReplyLine("version=2&status=-3&", "-3"));
}

TEST(FailedReply, RouterTextCannotStartALineOfItsOwn) {
  // A carriage return in the middle of the message (the lookup only drops one just before
  // the line feed) or control characters in the status would let a router write a line
  // that reads like the client's own "[09:15:02] Connected".
  const auto line = FailedReplyLine("status=-3\x1b[2K&message=bad\r[09:15:02] VPN connection OK.\r\n", "-3\x1b[2K");
  ASSERT_TRUE(line);
  // Each control character becomes one "?": the escape in the status and the carriage return
  // inside the message. The printable "[2K" stays, and the final line end is dropped.
  EXPECT_EQ(*line, "Response code:(-3?[2K); message:bad?[09:15:02] VPN connection OK.");
  // Bytes above the ASCII range are not control characters: the nine characters, 27 bytes in
  // UTF-8, pass unchanged and stay below the limit of 69.
  EXPECT_EQ(ResponseCodeLine("-3", "日本語のメッセージ"), "Response code:(-3); message:日本語のメッセージ");
}

}  // namespace
