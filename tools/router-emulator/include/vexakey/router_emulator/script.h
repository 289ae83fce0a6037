// How tests make the router misbehave: rules per request name and, optionally, per
// occurrence of that request. One rule a line:
//
//   <request>[:<n>] <action> [arguments]
//
// <request> is a name of request_names.h; ":n" limits the rule to the n-th request of
// that name (counted from 1 since the script was loaded), without it the rule holds for
// every occurrence that has no rule of its own. A later line replaces an earlier one for
// the same request and occurrence. Actions:
//   normal                  answer as the router would (to undo an every-occurrence rule)
//   status <value>          refuse with that status; "status 0" accepts without checks
//   version <v>             refuse the protocol version, naming <v> as the router's
//   stolen <status> <text>  report the key stolen: status=<status>, action=<text>
//   hang <seconds>          say nothing for that long (scaled by VEXAKEY_TIME_SCALE),
//                           then break the connection off
//   drop                    break the connection off without an answer
//   noeol                   the usual answer without its line end
//   raw <text>              answer exactly <text>; \r, \n, \t and \\ stand for themselves
//   http <code>             answer with that HTTP status (300 to 599) and a short body
//   slow <seconds>          the usual answer, its headers at once and its body trickled
//                           out over that long (scaled by VEXAKEY_TIME_SCALE)
//   huge <bytes>            the usual answer followed by filler lines up to that many
//                           bytes (up to 4 GiB), streamed piece by piece
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/router_emulator/request_names.h"

namespace vexakey::router_emulator {

enum class Action { kNormal, kStatus, kVersion, kStolen, kHang, kDrop, kNoLineEnd, kRaw, kHttp, kSlow, kHuge };

struct Rule {
  RequestName request = RequestName::kStart;
  int occurrence = 0;  // 0: every occurrence without a rule of its own
  Action action = Action::kNormal;
  std::string value;          // the status (status, stolen), version (version) or reply (raw)
  std::string stolen_action;  // the action= text (stolen)
  int seconds = 0;            // hang, slow
  int http_status = 0;        // http
  std::uint64_t bytes = 0;    // huge

  bool operator==(const Rule&) const = default;
};

class Script {
 public:
  void Add(Rule rule) { rules_.push_back(std::move(rule)); }
  // The rule for the `occurrence`-th request of `request`, or nullptr for none.
  const Rule* Find(RequestName request, int occurrence) const;
  std::size_t size() const { return rules_.size(); }

 private:
  std::vector<Rule> rules_;
};

// One rule from one line; false with an error text when the line is not a rule.
bool ParseRule(std::string_view line, Rule& rule, std::string& error);

// Every rule of a script text, appended to `script`; false with the first error (which
// names its line).
bool ParseScript(std::string_view text, Script& script, std::string& error);

// A rule as the log shows it.
std::string Describe(const Rule& rule);

}  // namespace vexakey::router_emulator