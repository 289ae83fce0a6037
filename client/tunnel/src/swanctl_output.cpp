#include "vexakey/tunnel/swanctl_output.h"

#include <algorithm>
#include <array>

namespace vexakey::tunnel {

namespace {

constexpr std::string_view kConnectionEvent = "list-conn event {";
constexpr std::string_view kListingReply = "list-conns reply";
constexpr std::size_t kMaxNameLength = 64;

// Calls `each` with every line of `text`, without its line end.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

struct OutcomeWords {
  std::string_view word;
  InitiateOutcome outcome;
};

// In this order: the first word found decides.
constexpr std::array<OutcomeWords, 8> kOutcomeWords = {{
    {"initiate completed successfully", InitiateOutcome::kEstablished},
    {"connecting to '", InitiateOutcome::kCharonUnreachable},
    {"NO_PROPOSAL_CHOSEN", InitiateOutcome::kProposalsRefused},
    {"AUTHENTICATION_FAILED", InitiateOutcome::kAuthenticationFailed},
    {"INVALID_ID_INFORMATION", InitiateOutcome::kAuthenticationFailed},
    {"INVALID_HASH_INFORMATION", InitiateOutcome::kAuthenticationFailed},
    {"not established after", InitiateOutcome::kNoAnswer},
    {"timeout", InitiateOutcome::kNoAnswer},
}};

}  // namespace

std::optional<std::vector<std::string>> ListedConnections(std::string_view raw_listing) {
  std::vector<std::string> names;
  bool replied = false;
  ForEachLine(raw_listing, [&](std::string_view line) {
    if (line.starts_with(kListingReply)) replied = true;
    if (!line.starts_with(kConnectionEvent)) return;
    line.remove_prefix(kConnectionEvent.size());
    const std::size_t end = line.find(" {");
    if (end == std::string_view::npos || end == 0) return;
    names.emplace_back(line.substr(0, std::min(end, kMaxNameLength)));
  });
  if (!replied) return std::nullopt;
  return names;
}

InitiateOutcome JudgeInitiate(std::string_view output) {
  // A success line is only believed as swanctl's last word: a log line of the exchange
  // cannot fake it.
  std::string_view last;
  ForEachLine(output, [&](std::string_view line) {
    if (!line.empty()) last = line;
  });
  if (last == kOutcomeWords[0].word) return InitiateOutcome::kEstablished;
  for (std::size_t i = 1; i < kOutcomeWords.size(); ++i) {
    if (Contains(output, kOutcomeWords[i].word)) return kOutcomeWords[i].outcome;
  }
  return InitiateOutcome::kFailed;
}

std::string_view ReasonOf(InitiateOutcome outcome) {
  switch (outcome) {
    case InitiateOutcome::kEstablished:
      return "the tunnel is up";
    case InitiateOutcome::kCharonUnreachable:
      return "strongSwan's charon could not be reached (is it running, and may this user use its socket?)";
    case InitiateOutcome::kProposalsRefused:
      return "the router refused the IKE or ESP proposals";
    case InitiateOutcome::kAuthenticationFailed:
      return "the router refused the authentication";
    case InitiateOutcome::kNoAnswer:
      return "no usable answer from the router in time (a wrong preshared key looks the same)";
    case InitiateOutcome::kFailed:
      break;
  }
  return "charon could not establish it";
}

}  // namespace vexakey::tunnel
