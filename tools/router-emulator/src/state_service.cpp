// The state service on the router's LAN address: getconnstat and echo both say whether
// the key's tunnel is up.
#include "handlers.h"
#include "reply.h"

namespace vexakey::router_emulator {

std::optional<Refusal> JudgeConnectionState(RouterState& state, const Exchange& exchange) {
  const KeyRecord* record = state.keys.Find(exchange.query.Value("usbsn"));
  if (!record || !record->connected) return Refusal::kNoConnection;
  return std::nullopt;
}

std::string AcceptConnectionState(RouterState& state, const Exchange&) {
  return ReplyBuilder(state.config.line_end).Field("status", "0").Finish();
}

}  // namespace vexakey::router_emulator