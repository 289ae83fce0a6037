// Router replies are outside input: every lookup and interpreter must take any bytes,
// keep each value within its limit, hand on only values that pass their checks, and a
// value handed on must never change the arguments of the command it later goes into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/platform/command_line.h"
#include "vexakey/router/privilege_replies.h"
#include "vexakey/router/proposal_groups.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_reply.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/router_values.h"

namespace {

using namespace vexakey::router;

// Aborts instead of using assert, so a broken rule stops the run in builds that define NDEBUG too.
void Require(bool condition) {
  if (!condition) std::abort();
}

// The last three keys are degenerate on purpose: a bare separator or an empty key matches in odd
// places, and the limits and positions must hold there as well. Limit 0 leaves room for an empty
// value only.
void CheckLookups(std::string_view reply) {
  const std::string_view keys[] = {"status=", "version=", "challenge=", "action=", "lanip=", "psk=", "=", "&", ""};
  for (const std::string_view key : keys) {
    for (const std::size_t limit : {std::size_t{0}, std::size_t{4}, std::size_t{19}, std::size_t{254}}) {
      if (const auto value = FieldToAmpersand(reply, key, limit)) Require(value->size() <= limit);
      if (const auto value = FieldToLineEnd(reply, key, limit)) Require(value->size() <= limit);
    }
    // Walks all fields of a key as a caller would, restarting just past each ampersand. Since end
    // is at least from, the next start is larger each time and the loop ends: an ampersand at 7
    // gives 8. One in the last byte makes from equal to the reply's size, which the lookup must
    // take.
    std::size_t from = 0;
    while (const auto field = FindField(reply, key, FieldEnd::kAmpersand, from)) {
      Require(field->end < reply.size() && reply[field->end] == '&' && field->end >= from);
      from = field->end + 1;
    }
  }
  if (const auto message = MessageField(reply)) Require(message->size() <= kMessageLimit);
  (void)ReadNumber(reply);
  (void)ReportsTunnelUp(reply);
}

// The groups of accepted proposals are strongSwan names, and the Windows tools' number is 1 or 2.
void CheckProposals(const ResponseReply& response) {
  // Both texts were already parsed when the reply was accepted, so failing to parse here is an
  // error, not a refusal.
  const auto ike = ParseIkeProposal(response.ike);
  const auto esp = ParseEspProposal(response.esp);
  Require(ike && esp && (ike->dh_group == 1 || ike->dh_group == 2));
  // Looking up a group's name must give that same name back. Only the ESP group may be empty,
  // which stands for no PFS group.
  Require(NamedDhGroup(ike->group) == ike->group);
  Require(esp->pfs_group.empty() || NamedDhGroup(esp->pfs_group) == esp->pfs_group);
}

// A value from a reply put into a request: the command splits into exactly the intended
// arguments, the last two "-u 3", none of them the URL, which goes to getweb whole, as one
// line, beside the command.
void CheckCommand(const std::optional<std::string>& url, WebRequest kind) {
  // A builder or the composer may refuse a value; the checks below bind only what is let through.
  if (!url) return;
  const auto command = ComposeGetwebCommand(kind, *url, 1);
  if (!command) return;
  // The length 2 is needed: without it the view would end at the NUL and only line ends would be
  // searched for.
  Require(command->text.size() <= kCommandTextMax && command->url == *url &&
          url->find_first_of(std::string_view("\n\0", 2)) == std::string::npos);
  // The count of 11 catches a value that splits or adds an argument: indexes 0 to 10, with the
  // reply file at 8 and "-u 3" at 9 and 10. An empty output file means that no redirection slipped
  // in.
  const auto plan = vexakey::platform::PlanCommand(command->text);
  Require(plan && plan->arguments.size() == 11 && plan->arguments[9] == "-u" && plan->arguments[10] == "3" &&
          plan->arguments[8] == command->reply_file && plan->output_file.empty());
  Require(command->text.find("://") == std::string::npos);
}

// Reads the same bytes as each kind of login reply, under both offered versions and at an early
// and the last challenge try, then puts what was accepted into the next request's URL.
void CheckLoginReplies(std::string_view reply) {
  for (const std::string_view offered : {"2", "1"}) {
    const StartReply start = InterpretStartReply(reply, offered);
    if (start.version) Require(start.version->size() <= kVersionLimit && IsQueryValue(*start.version));
    Require(start.status.size() <= kStatusLimit && start.challenge.size() <= kChallengeLimit &&
            start.action.size() <= kActionLimit);
    // The challenge has to be fit for a query only when the outcome says to answer it; otherwise
    // just its length is bound.
    if (start.outcome == StartReplyOutcome::kChallenge) Require(IsQueryValue(start.challenge));
    const std::string_view version = start.version ? std::string_view(*start.version) : "2";
    CheckCommand(StopConnectionUrl({{"admin", "pass word"}, {"vpn.example.com", "443"}, {version, "g", "s"}}),
                 WebRequest::kStop);
    // Start and stop replies share one outcome type, but these two outcomes belong to starting
    // alone.
    const StartReply stop = InterpretStopReply(reply, offered);
    Require(stop.outcome != StartReplyOutcome::kStolenKey && stop.outcome != StartReplyOutcome::kNoAction);
  }
  for (const int challenge_try : {1, 3}) {
    const ResponseReply response = InterpretResponseReply(reply, challenge_try);
    if (response.outcome == ResponseReplyOutcome::kAccepted) {
      Require(IsDottedIpv4(response.lan_ip) && ParseSecureSubnet(response.secure_subnet) &&
              ParseIkeProposal(response.ike) && ParseEspProposal(response.esp) &&
              IsPresharedKey(response.psk) && response.psk.size() <= kPskLimit);
      CheckProposals(response);
      // The key whole, never a cut part of it.
      Require(FindField(reply, "psk=", FieldEnd::kLineEnd)->value == response.psk);
      // The LAN address and the policy both come from the reply, so this URL carries two outside
      // values at once.
      CheckCommand(EchoUrl({{"admin", "secret"}, response.lan_ip, {"2", response.policy, "s"}}), WebRequest::kEcho);
    }
    // A refused key is not handed on, only the reason for it, and that reason must have a text to
    // show. Any other outcome must carry no key fault.
    if (response.outcome == ResponseReplyOutcome::kUnfitKey) {
      Require(response.psk.empty() && !KeyFaultLine(response.key_fault).empty());
    } else {
      Require(response.key_fault == KeyFault::kNone);
    }
    // The third try is the last, so a reply must not be able to ask for another and keep the login
    // going round.
    if (challenge_try == 3) Require(response.outcome != ResponseReplyOutcome::kRetryChallenge);
    const StopResponseReply stop = InterpretStopResponseReply(reply, challenge_try);
    Require(stop.status.size() <= kStatusLimit);
    if (const auto line = FailedReplyLine(reply, stop.status)) {
      // The bound is the 26 characters of fixed words plus both field limits.
      Require(line->size() <= std::string_view("Response code:(); message:").size() + kStatusLimit + kMessageLimit);
    }
  }
}

void CheckPrivilegeReplies(std::string_view reply) {
  const GroupListReply groups = InterpretGroupListReply(reply, "2");
  // Names found before a reply was refused must not leak out with the refusal.
  if (groups.outcome != PrivilegeReplyOutcome::kAccepted) Require(groups.groups.empty());
  for (const std::string& name : groups.groups) {
    Require(name.size() <= kGroupNameLimit && IsQueryValue(name) && name != "softkey");
    CheckCommand(UserConfUrl({{"admin", "secret"}, {"10.0.0.1", "443"}, "2", {0, {}, {}}, name, "s", "pc"}),
                 WebRequest::kUserConf);
  }
  const UserConfReply conf = InterpretUserConfReply(reply, "2");
  Require(conf.group_name.size() <= kGroupNameLimit && conf.access_code.size() <= kAccessCodeLimit &&
          conf.certificate.size() <= kCertificateLimit);
  for (const std::string& address : conf.server_addresses) {
    // An empty address marks a server that was not given; one that is present must be usable as a
    // host as it stands.
    Require(address.empty() || IsRouterHost(address));
    if (!address.empty()) {
      CheckCommand(GroupListUrl({{"admin", "secret"}, {address, "10443"}, "2", "s"}), WebRequest::kGroupList);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  CheckLookups(reply);
  CheckLoginReplies(reply);
  CheckPrivilegeReplies(reply);
  return 0;
}
