#include "vexakey/router/router_replies.h"

#include "vexakey/router/router_reply.h"
#include "vexakey/router/router_values.h"
#include "vexakey/state/program_state.h"

namespace vexakey::router {

namespace {

constexpr std::string_view kStatusKey = "status=";
constexpr std::string_view kVersionRefused = "status=-2&";

bool HasStatus(std::string_view reply) { return reply.size() >= kMinReplySize && Contains(reply, kStatusKey); }

bool AsksForNewChallenge(std::string_view reply, int challenge_try) {
  return (Contains(reply, "=-8") || Contains(reply, "=-5")) && challenge_try < kChallengeTries;
}

// A value looked up in `reply` that is kept only when `usable` accepts it.
template <typename Check>
std::optional<std::string> Checked(std::optional<std::string> value, Check usable) {
  if (value && !usable(*value)) return std::nullopt;
  return value;
}

StartReply InterpretLoginReply(std::string_view reply, std::string_view offered_version, bool stolen_key_tests) {
  StartReply result;
  if (!HasStatus(reply)) return result;
  result.version = Checked(FieldToAmpersand(reply, "version=", kVersionLimit), IsQueryValue);
  if (!result.version) {
    result.outcome = StartReplyOutcome::kNoVersion;
    return result;
  }
  if (Contains(reply, kVersionRefused)) {
    const bool downgrade = *result.version == "1" && offered_version == "2";
    result.outcome = downgrade ? StartReplyOutcome::kVersionDowngrade : StartReplyOutcome::kVersionFail;
    return result;
  }
  const auto status = FieldToAmpersand(reply, kStatusKey, kStatusLimit);
  if (!status) {
    result.outcome = StartReplyOutcome::kNoStatusValue;
    return result;
  }
  result.status = *status;
  if (ReadNumber(result.status) == 0) {
    const auto challenge = Checked(FieldToLineEnd(reply, "challenge=", kChallengeLimit), IsQueryValue);
    result.outcome = challenge ? StartReplyOutcome::kChallenge : StartReplyOutcome::kNoChallenge;
    if (challenge) result.challenge = *challenge;
    return result;
  }
  if (!stolen_key_tests || !Contains(result.status, "-11")) {
    result.outcome = StartReplyOutcome::kRefused;
    return result;
  }
  const auto action = FieldToLineEnd(reply, "action=", kActionLimit);
  if (!action) {
    result.outcome = StartReplyOutcome::kNoAction;
    return result;
  }
  result.outcome = StartReplyOutcome::kStolenKey;
  result.action = *action;
  result.erase_key = Contains(result.action, "clear");
  return result;
}

bool IsSecureSubnetText(std::string_view text) { return ParseSecureSubnet(text).has_value(); }
bool IsIkeText(std::string_view text) { return ParseIkeProposal(text).has_value(); }
bool IsEspText(std::string_view text) { return ParseEspProposal(text).has_value(); }

// What keeps a preshared key from being taken whole: `value` is its field up to the line
// end (one CR before the LF taken off), `after` the reply after that line end.
KeyFault FaultOfKey(std::string_view value, std::string_view after) {
  const bool text_after = after.find_first_not_of("\r\n") != std::string_view::npos;
  if (text_after || Contains(value, "\r")) return KeyFault::kLineEnd;
  if (value.find('\0') != std::string_view::npos) return KeyFault::kNul;
  if (value.size() > kPskLimit) return KeyFault::kTooLong;
  return KeyFault::kNone;
}

// The fields of a response with status 0. The key is never cut: one that does not fit
// is refused, since a cut key fails only later, looking like a wrong one.
ResponseReplyOutcome ReadResponseFields(std::string_view reply, ResponseReply& result) {
  struct Field {
    std::string_view key;
    std::size_t limit;
    bool (*usable)(std::string_view);
    std::string* value;
  };
  const Field fields[] = {
      {"lanip=", kLanIpLimit, IsDottedIpv4, &result.lan_ip},
      {"securesubnet=", kSecureSubnetLimit, IsSecureSubnetText, &result.secure_subnet},
      {"ike=", kIkeLimit, IsIkeText, &result.ike},
      {"esp=", kEspLimit, IsEspText, &result.esp},
      {"policy=", kPolicyLimit, IsQueryValue, &result.policy},
  };
  for (const Field& field : fields) {
    const auto value = Checked(FieldToAmpersand(reply, field.key, field.limit), field.usable);
    if (!value) return ResponseReplyOutcome::kMissingField;
    *field.value = *value;
  }
  const auto psk = FindField(reply, "psk=", FieldEnd::kLineEnd);
  if (!psk) return ResponseReplyOutcome::kMissingField;
  result.key_fault = FaultOfKey(psk->value, reply.substr(psk->end + 1));
  if (result.key_fault != KeyFault::kNone) return ResponseReplyOutcome::kUnfitKey;
  if (!IsPresharedKey(psk->value)) return ResponseReplyOutcome::kMissingField;
  result.psk = psk->value;
  return ResponseReplyOutcome::kAccepted;
}

}  // namespace

ResponseReply::~ResponseReply() { state::WipeText(psk); }

StartReply InterpretStartReply(std::string_view reply, std::string_view offered_version) {
  return InterpretLoginReply(reply, offered_version, true);
}

StartReply InterpretStopReply(std::string_view reply, std::string_view offered_version) {
  return InterpretLoginReply(reply, offered_version, false);
}

ResponseReply InterpretResponseReply(std::string_view reply, int challenge_try) {
  ResponseReply result;
  if (!HasStatus(reply)) return result;
  const auto status = FieldToAmpersand(reply, kStatusKey, kStatusLimit);
  if (status) result.status = *status;
  if (!status || ReadNumber(*status) != 0) {
    result.outcome = AsksForNewChallenge(reply, challenge_try) ? ResponseReplyOutcome::kRetryChallenge
                                                               : ResponseReplyOutcome::kRefused;
    return result;
  }
  result.outcome = ReadResponseFields(reply, result);
  return result;
}

std::string_view KeyFaultLine(KeyFault fault) {
  static_assert(kPskLimit == 59, "the line names the limit");
  switch (fault) {
    case KeyFault::kTooLong:
      return "The preshared key from the router is longer than 59 characters.";
    case KeyFault::kLineEnd:
      return "The preshared key from the router holds a line end.";
    case KeyFault::kNul:
      return "The preshared key from the router holds a NUL character.";
    case KeyFault::kNone:
      break;
  }
  return {};
}

bool ReportsTunnelUp(std::string_view reply) { return Contains(reply, "status=0"); }

StopResponseReply InterpretStopResponseReply(std::string_view reply, int challenge_try) {
  StopResponseReply result;
  if (!HasStatus(reply)) return result;
  const auto to_ampersand = FieldToAmpersand(reply, kStatusKey, kStatusLimit);
  const auto to_line_end = to_ampersand ? std::nullopt : FieldToLineEnd(reply, kStatusKey, kStatusLimit);
  if (to_ampersand) result.status = *to_ampersand;
  if (to_line_end) result.status = *to_line_end;
  if (AsksForNewChallenge(reply, challenge_try)) {
    result.outcome = StopResponseOutcome::kRetryChallenge;
  } else if (Contains(reply, "=-18") || Contains(reply, "=0") || (to_line_end && ReadNumber(*to_line_end) == 0)) {
    result.outcome = StopResponseOutcome::kConfirmed;
  } else {
    result.outcome = StopResponseOutcome::kFailed;
  }
  return result;
}

std::string ResponseCodeLine(std::string_view status, std::string_view message) {
  // Router text stays on this one line: it can never pass for a line of the client's own.
  std::string line = "Response code:(";
  line += ShownText(status);
  line += "); message:";
  line += ShownText(message);
  return line;
}

std::optional<std::string> FailedReplyLine(std::string_view reply, std::string_view status) {
  const auto message = MessageField(reply);
  if (!message) return std::nullopt;
  return ResponseCodeLine(status, *message);
}

}  // namespace vexakey::router
