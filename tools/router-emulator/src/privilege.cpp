// The privilege interface of the administrator edition: the group list, and the user
// configuration that provisions a key with a newly issued access code.
#include "des_answer.h"
#include "handlers.h"
#include "random_text.h"
#include "reply.h"

#include <algorithm>

namespace vexakey::router_emulator {

namespace {

// Long enough to fill the whole 16-byte DES key; the client keeps up to 29 characters.
constexpr std::size_t kAccessCodeLength = 16;

// The administrator's login travels twice: in the authority part (checked before any
// handler runs) and in the query, where it must say the same.
std::optional<Refusal> JudgeAdministratorQuery(RouterState& state, const Exchange& exchange) {
  const Query& query = exchange.query;
  if (!exchange.login || query.Value("username") != exchange.login->user ||
      !exchange.login->password.Equals(query.Value("password"))) {
    return Refusal::kLoginRefused;
  }
  if (query.Value("version") != state.config.version) return Refusal::kVersion;
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> JudgeGroupList(RouterState& state, const Exchange& exchange) {
  return JudgeAdministratorQuery(state, exchange);
}

std::string AcceptGroupList(RouterState& state, const Exchange&) {
  const Config& config = state.config;
  ReplyBuilder reply(config.line_end);
  reply.Field("version", config.version)
      .Field("status", "0")
      .Field("group_number", std::to_string(config.groups.size()));
  for (std::size_t i = 0; i < config.groups.size(); ++i) {
    reply.Field("grpname_" + std::to_string(i + 1), config.groups[i]);
  }
  return reply.Finish();
}

std::optional<Refusal> JudgeUserConf(RouterState& state, const Exchange& exchange) {
  if (auto refusal = JudgeAdministratorQuery(state, exchange)) return refusal;
  const Query& query = exchange.query;
  if (query.Value("usbsn").empty()) return Refusal::kBadRequest;
  const auto& groups = state.config.groups;
  if (std::find(groups.begin(), groups.end(), query.Value("grpname")) == groups.end()) return Refusal::kUnknownGroup;
  return std::nullopt;
}

std::string AcceptUserConf(RouterState& state, const Exchange& exchange) {
  const Query& query = exchange.query;
  const Config& config = state.config;
  const SecretText access_code(RandomAlphanumeric(kAccessCodeLength));
  KeyRecord& record = state.keys.Provision(query.Value("usbsn"), DesKeyFromAccessCode(access_code.view()),
                                           std::string(query.Value("grpname")));
  record.account_name = query.Value("accountname");
  exchange.note = "accountname=" + record.account_name + " macbind=" + std::string(query.Value("macbind"));
  ReplyBuilder reply(config.line_end);
  reply.Field("version", config.version)
      .Field("status", "0")
      .Field("grpname", record.group)
      .Field("accesscode", access_code.view());
  for (std::size_t i = 0; i < config.wan_addresses.size(); ++i) {
    reply.Field("QSERVER_IP" + std::to_string(i + 1), config.wan_addresses[i]);
  }
  // The certificate is read up to the line feed, so it comes last.
  return reply.Field("QSERVER_CERT", config.server_cert).Finish();
}

}  // namespace vexakey::router_emulator