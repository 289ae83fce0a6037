// What the router's replies of the key-login dialogue say. Each interpreter applies the
// tests of one reply in their order and returns the outcome with the values it read;
// the connect and disconnect procedures and the echo monitor carry out the reactions.
// Values are checked for what they are (router_values.h): one that fails counts as a
// missing field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexakey::router {

// A reply shorter than this counts as no reply.
inline constexpr std::size_t kMinReplySize = 5;

// The challenge is asked for again after a refused response only this many times.
inline constexpr int kChallengeTries = 3;

// Start reply ("startvpn.txt") and stop reply ("stopvpn.txt"), in the order of tests.
enum class StartReplyOutcome {
  kNoStatus,          // shorter than 5 bytes or no "status=": treated as no reply
  kNoVersion,         // no usable "version=" with an "&" after it
  kVersionDowngrade,  // "status=-2&", router version "1", "2" offered: ask again offering "1"
  kVersionFail,       // "status=-2&" otherwise: "HTTPS Version Fail"
  kNoStatusValue,     // "status=" without an "&" after it
  kNoChallenge,       // status 0 without a usable "challenge=" up to a line end
  kChallenge,         // status 0 with the challenge
  kStolenKey,         // start reply only: the status text contains "-11", with an action
  kNoAction,          // start reply only: as kStolenKey, but no "action=" up to a line end
  kRefused,           // any other status; the reply's message explains it
};

struct StartReply {
  StartReplyOutcome outcome = StartReplyOutcome::kNoStatus;
  std::optional<std::string> version;  // the router's version, stored at once when present
  std::string status;                  // the status text up to "&", "" when there is none
  std::string challenge;               // kChallenge
  std::string action;                  // kStolenKey
  bool erase_key = false;              // kStolenKey: the action contains "clear"
};

// `offered_version` is the version the request offered ("2", or "1" after a downgrade).
StartReply InterpretStartReply(std::string_view reply, std::string_view offered_version);
// As the start reply, without the stolen-key tests: a non-zero status is kRefused.
StartReply InterpretStopReply(std::string_view reply, std::string_view offered_version);

// Response reply ("startvpn2.txt").
enum class ResponseReplyOutcome {
  kNoStatus,        // shorter than 5 bytes or no "status=": treated as no reply
  kRetryChallenge,  // refused with "=-8" or "=-5" before the third challenge: start again
  kRefused,         // a status value without "&" or not 0
  kMissingField,    // status 0, but a required field is missing or unusable
  kUnfitKey,        // status 0 with every field, but a preshared key the client cannot take whole
  kAccepted,        // status 0 with every field
};

// Why a preshared key cannot be taken whole. Its field runs to the line end and is the
// reply's last, so the key may hold no line end: text after that line end other than
// more line ends is the rest of a key that held one.
enum class KeyFault {
  kNone,
  kTooLong,  // longer than the client holds (kPskLimit)
  kLineEnd,  // a CR or LF in it
  kNul,      // a NUL character in it
};

struct ResponseReply {
  ResponseReplyOutcome outcome = ResponseReplyOutcome::kNoStatus;
  std::string status;
  std::string lan_ip;         // dotted IPv4 address
  std::string secure_subnet;  // "a.b.c.d/n"
  std::string ike;            // four fields joined by "-"
  std::string esp;            // four fields joined by "-"
  std::string policy;         // must be present; its value is not used
  std::string psk;            // the preshared key: wiped when the reply is released
  KeyFault key_fault = KeyFault::kNone;  // kUnfitKey: why

  ResponseReply() = default;
  ResponseReply(const ResponseReply&) = default;
  ResponseReply(ResponseReply&&) = default;
  ResponseReply& operator=(const ResponseReply&) = default;
  ResponseReply& operator=(ResponseReply&&) = default;
  ~ResponseReply();
};

// `challenge_try` is the number of the challenge this response answered (1 to 3).
ResponseReply InterpretResponseReply(std::string_view reply, int challenge_try);

// The message-list line that says why a key was refused; never the key itself.
std::string_view KeyFaultLine(KeyFault fault);

// Connection state reply ("getsysinfo.txt") and echo reply ("getconninfo.txt"): the
// tunnel is up when "status=0" occurs anywhere.
bool ReportsTunnelUp(std::string_view reply);

// Stop response reply ("stopvpn2.txt").
enum class StopResponseOutcome {
  kNoStatus,        // shorter than 5 bytes or no "status="
  kRetryChallenge,  // "=-8" or "=-5" before the third stop challenge: stop again
  kConfirmed,       // "=-18" or "=0" anywhere, or a status to the line end reading 0
  kFailed,          // "Stop VPN connection failed !"
};

struct StopResponseReply {
  StopResponseOutcome outcome = StopResponseOutcome::kNoStatus;
  std::string status;  // up to "&", or up to the line end when no "&" follows
};

StopResponseReply InterpretStopResponseReply(std::string_view reply, int challenge_try);

// The detail line of a failed reply: "Response code:(<status>); message:<message>", any
// control character of the router's texts shown as '?'.
std::string ResponseCodeLine(std::string_view status, std::string_view message);

// That line for a failed reply that carries "message=", else nothing.
std::optional<std::string> FailedReplyLine(std::string_view reply, std::string_view status);

}  // namespace vexakey::router
