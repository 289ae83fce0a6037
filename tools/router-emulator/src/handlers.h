// The request handlers behind Emulator: each judges a request and builds the reply the
// router gives when it accepts it. Internal to the emulator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "query.h"
#include "vexakey/router_emulator/basic_auth.h"
#include "vexakey/router_emulator/config.h"
#include "vexakey/router_emulator/key_registry.h"

namespace vexakey::router_emulator {

struct RouterState {
  const Config& config;
  KeyRegistry& keys;
};

struct Exchange {
  const Query& query;
  const Credentials* login;  // nullptr when the request carried none
  std::string& note;         // extra words for the log line
};

// Why the router refuses a request; each has its status value and message.
enum class Refusal {
  kUnknownKey,
  kVersion,
  kUnknownGroup,
  kBadRequest,
  kNoChallenge,
  kLoginRefused,
  kWrongResponse,
  kNoConnection,
};

std::string_view StatusOf(Refusal refusal);
std::string_view MessageOf(Refusal refusal);

// The order of the leading fields: the key dialogue names the status first and then the
// version, the privilege interface the other way round, the rest only the status.
enum class Shape { kKeyDialogue, kStatusOnly, kPrivilege };

// A refusal: status, version where the shape has one, and a message.
std::string RefusalReply(const Config& config, Shape shape, std::string_view status, std::string_view version,
                         std::string_view message);

using Judge = std::optional<Refusal> (*)(RouterState& state, const Exchange& exchange);
using Accept = std::string (*)(RouterState& state, const Exchange& exchange);

// Key login (key_login.cpp).
std::optional<Refusal> JudgeStart(RouterState& state, const Exchange& exchange);
std::string AcceptStart(RouterState& state, const Exchange& exchange);
std::optional<Refusal> JudgeResponse(RouterState& state, const Exchange& exchange);
std::string AcceptResponse(RouterState& state, const Exchange& exchange);
std::optional<Refusal> JudgeStolenReport(RouterState& state, const Exchange& exchange);
std::string AcceptStolenReport(RouterState& state, const Exchange& exchange);
std::optional<Refusal> JudgeStop(RouterState& state, const Exchange& exchange);
std::string AcceptStop(RouterState& state, const Exchange& exchange);
std::optional<Refusal> JudgeStopResponse(RouterState& state, const Exchange& exchange);
std::string AcceptStopResponse(RouterState& state, const Exchange& exchange);

// State service (state_service.cpp).
std::optional<Refusal> JudgeConnectionState(RouterState& state, const Exchange& exchange);
std::string AcceptConnectionState(RouterState& state, const Exchange& exchange);

// Privilege interface (privilege.cpp).
std::optional<Refusal> JudgeGroupList(RouterState& state, const Exchange& exchange);
std::string AcceptGroupList(RouterState& state, const Exchange& exchange);
std::optional<Refusal> JudgeUserConf(RouterState& state, const Exchange& exchange);
std::string AcceptUserConf(RouterState& state, const Exchange& exchange);

}  // namespace vexakey::router_emulator