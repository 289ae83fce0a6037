#include "in_use.h"

#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "connection_state.h"
#include "vexakey/host/host_state.h"
#include "vexakey/host/local_addresses.h"
#include "platform/launcher.h"
#include "vexakey/router/router_reply.h"

namespace vexakey::connection {
namespace {

constexpr const char* kArpFlushCommand = "arp -d";
constexpr int kArpPauseMs = 500;

}  // namespace

router::RouterAccount AccountInUse() { return {g_AccountProfile.user_name, g_AccountProfile.password}; }

router::WanEndpoint WanInUse() { return {g_szRouterAddr, g_szPort}; }

router::KeyIdentity KeyInUse() { return {g_AccountProfile.version, g_AccountProfile.group_name, g_szKeySerial}; }

std::string RouterCertificateInUse() {
  return client::g_bSoftKey ? std::string() : g_AccountProfile.server_certificate;
}

std::optional<router::GetwebCommand> AnswerChallenge(WorkerDialog& dialog, router::WebRequest kind) {
  if (client::g_bSoftKey) {
    g_szResponse.clear();
  } else {
    dialog.AnswerChallenge();
  }
  const router::ResponseRequest request{AccountInUse(), WanInUse(), g_AccountProfile.group_name, g_szKeySerial,
                                        g_szResponse, host::g_szLocalIp};
  const std::optional<std::string> url = router::ResponseUrl(request);
  return url ? router::ComposeGetwebCommand(kind, *url) : std::nullopt;
}

bool HasStatus(const std::optional<std::string>& reply) { return reply && router::Contains(*reply, "status="); }

void FlushArpCache(ConnectionHost& host) {
  if (host::IsWindowsClass(client::g_szOsClass)) {
    platform::StartAndGiveTime(host.launcher, kArpFlushCommand, host.directory, kArpPauseMs);
  }
}

}  // namespace vexakey::connection
