#include "vexakey/router_emulator/emulator.h"

#include <algorithm>
#include <array>

#include "handlers.h"
#include "query.h"
#include "random_text.h"
#include "reply.h"

namespace vexakey::router_emulator {

namespace {

constexpr std::size_t kPreSharedKeyLength = 24;
constexpr std::size_t kMaxLoggedPath = 80;

// The administrator's web login opens everything; further accounts open the key
// interface and the state service only.
enum class AccountKind { kAdministrator, kKeyLogin };

struct RequestEntry {
  RequestName name;
  AccountKind account;
  Shape shape;
  Judge judge;
  Accept accept;
};

constexpr std::array<RequestEntry, kRequestNameCount> kRequests{{
    {RequestName::kStart, AccountKind::kKeyLogin, Shape::kKeyDialogue, JudgeStart, AcceptStart},
    {RequestName::kResponse, AccountKind::kKeyLogin, Shape::kStatusOnly, JudgeResponse, AcceptResponse},
    {RequestName::kStolenReport, AccountKind::kKeyLogin, Shape::kStatusOnly, JudgeStolenReport, AcceptStolenReport},
    {RequestName::kStop, AccountKind::kKeyLogin, Shape::kKeyDialogue, JudgeStop, AcceptStop},
    {RequestName::kStopResponse, AccountKind::kKeyLogin, Shape::kStatusOnly, JudgeStopResponse, AcceptStopResponse},
    {RequestName::kGetConnStat, AccountKind::kKeyLogin, Shape::kStatusOnly, JudgeConnectionState,
     AcceptConnectionState},
    {RequestName::kEcho, AccountKind::kKeyLogin, Shape::kStatusOnly, JudgeConnectionState, AcceptConnectionState},
    {RequestName::kLoadGroupList, AccountKind::kAdministrator, Shape::kPrivilege, JudgeGroupList, AcceptGroupList},
    {RequestName::kLoadUserConf, AccountKind::kAdministrator, Shape::kPrivilege, JudgeUserConf, AcceptUserConf},
}};

std::size_t IndexOf(RequestName name) {
  for (std::size_t i = 0; i < kRequests.size(); ++i) {
    if (kRequests[i].name == name) return i;
  }
  return 0;
}

struct Route {
  Service service;
  std::string_view path;
  std::string_view cmd;  // empty: any
  RequestName name;
};

// The key interface answers over HTTPS on the WAN side, the state service over HTTP
// on the LAN side, as the client reaches them.
constexpr std::array<Route, 7> kRoutes{{
    {Service::kKeyInterface, "/usbStartConnection.htm", "", RequestName::kStart},
    {Service::kKeyInterface, "/usbResponse.htm", "", RequestName::kResponse},
    {Service::kKeyInterface, "/usbStopConnection.htm", "", RequestName::kStop},
    {Service::kKeyInterface, "/usbPrivilege.htm", "loadgrouplist", RequestName::kLoadGroupList},
    {Service::kKeyInterface, "/usbPrivilege.htm", "loaduserconf", RequestName::kLoadUserConf},
    {Service::kStateService, "/usbConnectionInfo.htm", "getconnstat", RequestName::kGetConnStat},
    {Service::kStateService, "/usbConnectionInfo.htm", "echo", RequestName::kEcho},
}};

// usbResponse.htm serves three requests: the stolen-key report names itself, and an
// answer belongs to the last start or stop the key asked for, however that was
// answered: a client answers only the challenge it was given last, and a scripted stop
// reply hands out a challenge that the router never saw. Whether the challenge pending
// matches is the handler's judgement (status -5 when not).
RequestName SortOutResponse(const Query& query, KeyRegistry& keys) {
  if (query.Has("stolenaction")) return RequestName::kStolenReport;
  const KeyRecord* record = keys.Find(query.Value("usbsn"));
  if (record && record->asked == Dialogue::kStop) return RequestName::kStopResponse;
  return RequestName::kResponse;
}

// Noted before any judgement or script, so that refused and scripted requests count.
void NoteAskedDialogue(RequestName name, const Query& query, KeyRegistry& keys) {
  if (name != RequestName::kStart && name != RequestName::kStop) return;
  const std::string_view serial = query.Value("usbsn");
  if (serial.empty()) return;
  keys.Open(serial).asked = name == RequestName::kStop ? Dialogue::kStop : Dialogue::kConnect;
}

std::optional<RequestName> Classify(const Request& request, const Query& query, KeyRegistry& keys) {
  for (const Route& route : kRoutes) {
    if (route.service != request.service || route.path != request.path) continue;
    if (!route.cmd.empty() && query.Value("cmd") != route.cmd) continue;
    return route.name == RequestName::kResponse ? SortOutResponse(query, keys) : route.name;
  }
  return std::nullopt;
}

bool LoginAccepted(const Config& config, const Credentials* login, AccountKind kind) {
  if (!login) return false;
  const auto matches = [login](const Account& account) {
    return account.user == login->user && account.password.Equals(login->password.view());
  };
  if (config.administrator && matches(*config.administrator)) return true;
  return kind == AccountKind::kKeyLogin && std::any_of(config.accounts.begin(), config.accounts.end(), matches);
}

Outcome Reply(std::string text) {
  Outcome outcome;
  outcome.reply = std::move(text);
  return outcome;
}

// The router's own answer: the login, then the handler's judgement.
Outcome Answer(const RequestEntry& entry, RouterState& state, const Exchange& exchange) {
  if (!LoginAccepted(state.config, exchange.login, entry.account)) {
    Outcome outcome;
    outcome.http_status = 401;
    outcome.reply = "Unauthorized\n";
    return outcome;
  }
  if (const auto refusal = entry.judge(state, exchange)) {
    return Reply(
        RefusalReply(state.config, entry.shape, StatusOf(*refusal), state.config.version, MessageOf(*refusal)));
  }
  return Reply(entry.accept(state, exchange));
}

// A scripted answer stands in for the router's judgement, the login check included.
using ScriptedAnswer = Outcome (*)(const Rule& rule, const RequestEntry& entry, RouterState& state,
                                   const Exchange& exchange);

Outcome AnswerNormally(const Rule&, const RequestEntry& entry, RouterState& state, const Exchange& exchange) {
  return Answer(entry, state, exchange);
}

Outcome AnswerStatus(const Rule& rule, const RequestEntry& entry, RouterState& state, const Exchange& exchange) {
  if (rule.value == "0") return Reply(entry.accept(state, exchange));
  return Reply(RefusalReply(state.config, entry.shape, rule.value, state.config.version, "Refused by the router."));
}

Outcome AnswerVersion(const Rule& rule, const RequestEntry& entry, RouterState& state, const Exchange&) {
  return Reply(RefusalReply(state.config, entry.shape, StatusOf(Refusal::kVersion), rule.value,
                            MessageOf(Refusal::kVersion)));
}

Outcome AnswerStolen(const Rule& rule, const RequestEntry&, RouterState& state, const Exchange&) {
  return Reply(ReplyBuilder(state.config.line_end)
                   .Field("status", rule.value)
                   .Field("version", state.config.version)
                   .Field("action", rule.stolen_action)
                   .Finish());
}

Outcome AnswerHang(const Rule& rule, const RequestEntry&, RouterState&, const Exchange&) {
  Outcome outcome;
  outcome.drop = true;
  outcome.hang_ms = rule.seconds * 1000;
  return outcome;
}

Outcome AnswerDrop(const Rule&, const RequestEntry&, RouterState&, const Exchange&) {
  Outcome outcome;
  outcome.drop = true;
  return outcome;
}

Outcome AnswerWithoutLineEnd(const Rule&, const RequestEntry& entry, RouterState& state, const Exchange& exchange) {
  Outcome outcome = Answer(entry, state, exchange);
  if (outcome.http_status == 200) outcome.reply = WithoutLineEnd(std::move(outcome.reply));
  return outcome;
}

Outcome AnswerRaw(const Rule& rule, const RequestEntry&, RouterState&, const Exchange&) { return Reply(rule.value); }

Outcome AnswerHttpStatus(const Rule& rule, const RequestEntry&, RouterState&, const Exchange&) {
  Outcome outcome;
  outcome.http_status = rule.http_status;
  outcome.reply = "HTTP " + std::to_string(rule.http_status) + "\n";
  return outcome;
}

Outcome AnswerSlowly(const Rule& rule, const RequestEntry& entry, RouterState& state, const Exchange& exchange) {
  Outcome outcome = Answer(entry, state, exchange);
  outcome.slow_ms = rule.seconds * 1000;
  return outcome;
}

Outcome AnswerOversized(const Rule& rule, const RequestEntry& entry, RouterState& state, const Exchange& exchange) {
  Outcome outcome = Answer(entry, state, exchange);
  outcome.body_size = rule.bytes;
  return outcome;
}

struct ScriptedEntry {
  Action action;
  ScriptedAnswer answer;
};

constexpr std::array<ScriptedEntry, 11> kScriptedAnswers{{
    {Action::kNormal, AnswerNormally},
    {Action::kStatus, AnswerStatus},
    {Action::kVersion, AnswerVersion},
    {Action::kStolen, AnswerStolen},
    {Action::kHang, AnswerHang},
    {Action::kDrop, AnswerDrop},
    {Action::kNoLineEnd, AnswerWithoutLineEnd},
    {Action::kRaw, AnswerRaw},
    {Action::kHttp, AnswerHttpStatus},
    {Action::kSlow, AnswerSlowly},
    {Action::kHuge, AnswerOversized},
}};

ScriptedAnswer ScriptedAnswerFor(Action action) {
  for (const ScriptedEntry& entry : kScriptedAnswers) {
    if (entry.action == action) return entry.answer;
  }
  return AnswerNormally;
}

std::string ResultForLog(const Outcome& outcome) {
  if (outcome.drop && outcome.hang_ms > 0) return "no answer, silent for " + std::to_string(outcome.hang_ms) + " ms";
  if (outcome.drop) return "no answer, connection dropped";
  std::string result = outcome.http_status != 200 ? "HTTP " + std::to_string(outcome.http_status)
                                                  : "status=" + StatusOfReply(outcome.reply);
  if (outcome.slow_ms > 0) result += ", body over " + std::to_string(outcome.slow_ms) + " ms";
  if (outcome.body_size > outcome.reply.size()) result += ", padded to " + std::to_string(outcome.body_size) + " bytes";
  return result;
}

std::string LogLine(RequestName name, int occurrence, const Exchange& exchange, const Outcome& outcome,
                    const Rule* rule) {
  std::string line = std::string(NameOf(name)) + "#" + std::to_string(occurrence);
  line += " usbsn=" + SerialForLog(exchange.query.Value("usbsn"));
  line += " grpname=" + std::string(exchange.query.Value("grpname"));
  if (exchange.login) line += " user=" + exchange.login->user;
  if (!exchange.note.empty()) line += " " + exchange.note;
  line += " -> " + ResultForLog(outcome);
  if (rule) line += " (script: " + Describe(*rule) + ")";
  return line;
}

}  // namespace

Emulator::Emulator(Config config) : config_(std::move(config)) {
  for (const PreparedKey& key : config_.keys) keys_.Provision(key.serial, key.des_key, key.group);
}

Outcome Emulator::Handle(const Request& request) {
  const Query query(request.query);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto name = Classify(request, query, keys_);
  if (!name) {
    Outcome outcome;
    outcome.http_status = 404;
    outcome.reply = "Not Found\n";
    outcome.log_line = "unknown page " + std::string(request.path.substr(0, kMaxLoggedPath)) + " -> HTTP 404";
    return outcome;
  }
  const std::string serial(query.Value("usbsn"));
  const KeyRecord* before = keys_.Find(serial);
  const bool was_connected = before && before->connected;
  NoteAskedDialogue(*name, query, keys_);
  const int occurrence = ++counts_[IndexOf(*name)];
  const RequestEntry& entry = kRequests[IndexOf(*name)];
  std::string note;
  RouterState state{config_, keys_};
  const Exchange exchange{query, request.login ? &*request.login : nullptr, note};
  const Rule* rule = script_.Find(*name, occurrence);
  Outcome outcome =
      rule ? ScriptedAnswerFor(rule->action)(*rule, entry, state, exchange) : Answer(entry, state, exchange);
  outcome.log_line = LogLine(*name, occurrence, exchange, outcome, rule);
  NoteTunnelChange(*name, serial, was_connected, outcome);
  return outcome;
}

void Emulator::NoteTunnelChange(RequestName name, std::string_view serial, bool was_connected, Outcome& outcome) {
  const KeyRecord* after = keys_.Find(serial);
  const bool connected = after && after->connected;
  if (!tunnel_listener_) return;
  std::string note;
  if (connected && (!was_connected || name == RequestName::kResponse)) {
    note = tunnel_listener_->Opened(serial, after->host_address);
  } else if (was_connected && !connected) {
    TunnelClosing closing = tunnel_listener_->Closed(serial);
    note = std::move(closing.note);
    outcome.after_answer = std::move(closing.after_answer);
  }
  if (!note.empty()) outcome.log_line += " [" + note + "]";
}

void Emulator::SetTunnelListener(TunnelListener* listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  tunnel_listener_ = listener;
}

void Emulator::ReplaceScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
  counts_ = {};
}

void FinishConfig(Config& config, std::string_view wan_address, std::string_view lan_address,
                  std::string_view certificate_text) {
  if (config.tunnel.lanip.empty()) config.tunnel.lanip = lan_address;
  if (config.wan_addresses.empty()) config.wan_addresses.emplace_back(wan_address);
  if (config.server_cert.empty()) config.server_cert = certificate_text;
  if (config.tunnel.psk.empty()) config.tunnel.psk = SecretText(RandomAlphanumeric(kPreSharedKeyLength));
}

}  // namespace vexakey::router_emulator