/*
 * Collects the login, endpoint and key values that requests carry. They are read from the
 * program-wide state on each call, so a request composed after a fallback or a version change gets
 * the new values.
 */
#include "in_use.h"

#include "connection_state.h"
#include "vexakey/host/host_state.h"
#include "vexakey/host/local_addresses.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/router/router_reply.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/os_class.h"

namespace vexakey::connection {
namespace {

constexpr const char* kArpFlushCommand = "arp -d";
constexpr int kArpPauseMs = 500;

}  // namespace

router::RouterAccount AccountInUse() { return {key::g_AccountProfile.user_name, key::g_AccountProfile.password}; }

router::WanEndpoint WanInUse() { return {g_szRouterAddr, g_szPort}; }

router::KeyIdentity KeyInUse() {
  return {key::g_AccountProfile.version, key::g_AccountProfile.group_name, key::g_szKeySerial};
}

std::string RouterCertificateInUse() {
  return state::g_bSoftKey ? std::string() : key::g_AccountProfile.server_certificate;
}

std::optional<router::GetwebCommand> AnswerChallenge(WorkerDialog& dialog, router::WebRequest kind) {
  if (state::g_bSoftKey) {
    // Cleared so that an answer left from an earlier challenge is not sent.
    key::g_szResponse.clear();
  } else {
    // The request below reads g_szResponse, so the token's answer must be there when this call
    // returns.
    dialog.AnswerChallenge();
  }
  const router::ResponseRequest request{AccountInUse(),     WanInUse(),        key::g_AccountProfile.group_name,
                                        key::g_szKeySerial, key::g_szResponse, host::g_szLocalIp};
  const std::optional<std::string> url = router::ResponseUrl(request);
  return url ? router::ComposeGetwebCommand(kind, *url) : std::nullopt;
}

// A missing reply counts as having no status, so callers may dereference the reply once this
// returns true.
bool HasStatus(const std::optional<std::string>& reply) { return reply && router::Contains(*reply, "status="); }

void FlushArpCache(ConnectionHost& host) {
  if (host::IsWindowsClass(tunnel::g_szOsClass)) {
    platform::StartAndGiveTime(host.launcher, kArpFlushCommand, host.directory, kArpPauseMs);
  }
}

}  // namespace vexakey::connection
