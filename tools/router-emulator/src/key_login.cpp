// The key-login dialogue: start and stop hand out a challenge, the response proves the
// key with its DES answer; soft keys prove themselves by the web login they carry.
#include "des_answer.h"
#include "handlers.h"
#include "random_text.h"
#include "reply.h"

namespace vexakey::router_emulator {

namespace {

// A multiple of 8 characters, as the key's DES needs; well inside the client's 99.
constexpr std::size_t kChallengeLength = 16;

// A soft key's serial is "softkey_<user>_<password>" of the login the request carries,
// so it is accepted exactly when that login is one of the router's accounts (checked
// before any handler runs) and the serial names it.
bool SoftKeyMatchesLogin(std::string_view serial, const Credentials* login) {
  if (!login) return false;
  const std::string prefix = "softkey_" + login->user + "_";
  return serial.starts_with(prefix) && login->password.Equals(serial.substr(prefix.size()));
}

// Start and stop: a complete request in the router's version from a key it knows, for
// the key's own group.
std::optional<Refusal> JudgeKeyLogin(RouterState& state, const Exchange& exchange) {
  const Query& query = exchange.query;
  const std::string_view serial = query.Value("usbsn");
  if (!query.Has("version") || !query.Has("grpname") || serial.empty()) return Refusal::kBadRequest;
  if (query.Value("version") != state.config.version) return Refusal::kVersion;
  if (IsSoftKeySerial(serial)) {
    if (SoftKeyMatchesLogin(serial, exchange.login)) return std::nullopt;
    return Refusal::kUnknownKey;
  }
  const KeyRecord* record = state.keys.Find(serial);
  if (!record || record->des_key.empty()) return Refusal::kUnknownKey;
  if (!record->group.empty() && record->group != query.Value("grpname")) return Refusal::kUnknownGroup;
  return std::nullopt;
}

std::string IssueChallenge(RouterState& state, const Exchange& exchange, Dialogue dialogue) {
  KeyRecord& record = state.keys.Open(exchange.query.Value("usbsn"));
  record.challenge = RandomAlphanumeric(kChallengeLength);
  record.dialogue = dialogue;
  return ReplyBuilder(state.config.line_end)
      .Field("status", "0")
      .Field("version", state.config.version)
      .Field("challenge", record.challenge)
      .Finish();
}

// The answer to the challenge handed out for `dialogue`. A challenge is good for one
// answer, right or wrong: a client that failed asks for a new one.
std::optional<Refusal> JudgeAnswer(RouterState& state, const Exchange& exchange, Dialogue dialogue) {
  const std::string_view serial = exchange.query.Value("usbsn");
  KeyRecord* record = state.keys.Find(serial);
  if (!record || record->dialogue != dialogue || record->challenge.empty()) return Refusal::kNoChallenge;
  const std::string challenge = std::move(record->challenge);
  record->challenge.clear();
  record->dialogue = Dialogue::kNone;
  const std::string_view response = exchange.query.Value("response");
  if (IsSoftKeySerial(serial)) {
    if (SoftKeyMatchesLogin(serial, exchange.login) && response.empty()) return std::nullopt;
    return Refusal::kWrongResponse;
  }
  const auto expected = ExpectedResponse(record->des_key, challenge);
  if (expected && *expected == response) return std::nullopt;
  return Refusal::kWrongResponse;
}

std::string StatusZero(const Config& config) { return ReplyBuilder(config.line_end).Field("status", "0").Finish(); }

}  // namespace

std::optional<Refusal> JudgeStart(RouterState& state, const Exchange& exchange) {
  return JudgeKeyLogin(state, exchange);
}

std::string AcceptStart(RouterState& state, const Exchange& exchange) {
  return IssueChallenge(state, exchange, Dialogue::kConnect);
}

std::optional<Refusal> JudgeResponse(RouterState& state, const Exchange& exchange) {
  return JudgeAnswer(state, exchange, Dialogue::kConnect);
}

std::string AcceptResponse(RouterState& state, const Exchange& exchange) {
  KeyRecord& record = state.keys.Open(exchange.query.Value("usbsn"));
  record.connected = true;
  record.host_address = exchange.query.Value("hostip");
  exchange.note = "hostip=" + record.host_address;
  const TunnelSettings& tunnel = state.config.tunnel;
  // psk is read up to the line end, so it comes last.
  return ReplyBuilder(state.config.line_end)
      .Field("status", "0")
      .Field("lanip", tunnel.lanip)
      .Field("securesubnet", tunnel.securesubnet)
      .Field("ike", tunnel.ike)
      .Field("esp", tunnel.esp)
      .Field("policy", tunnel.policy)
      .Field("psk", tunnel.psk.view())
      .Finish();
}

std::optional<Refusal> JudgeStolenReport(RouterState&, const Exchange&) { return std::nullopt; }

std::string AcceptStolenReport(RouterState& state, const Exchange& exchange) {
  exchange.note = "stolenaction=" + std::string(exchange.query.Value("stolenaction"));
  if (KeyRecord* record = state.keys.Find(exchange.query.Value("usbsn"))) record->connected = false;
  return StatusZero(state.config);
}

std::optional<Refusal> JudgeStop(RouterState& state, const Exchange& exchange) {
  return JudgeKeyLogin(state, exchange);
}

std::string AcceptStop(RouterState& state, const Exchange& exchange) {
  return IssueChallenge(state, exchange, Dialogue::kStop);
}

std::optional<Refusal> JudgeStopResponse(RouterState& state, const Exchange& exchange) {
  if (auto refusal = JudgeAnswer(state, exchange, Dialogue::kStop)) return refusal;
  const KeyRecord* record = state.keys.Find(exchange.query.Value("usbsn"));
  if (!record || !record->connected) return Refusal::kNoConnection;
  return std::nullopt;
}

std::string AcceptStopResponse(RouterState& state, const Exchange& exchange) {
  state.keys.Open(exchange.query.Value("usbsn")).connected = false;
  return StatusZero(state.config);
}

}  // namespace vexakey::router_emulator