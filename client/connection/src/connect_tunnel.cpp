// The tunnel: the policy with the router's values, then the state query through it.
#include "connect_run.h"
#include "connection_state.h"
#include "in_use.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/host/host_texts.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/clock.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/router/router_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/tunnel/tunnel_guard.h"
#include "vexakey/tunnel/tunnel_texts.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {
namespace {

constexpr int kAfterPolicyMs = 1000;
constexpr int kStateQueryTries = 3;
// The state query's wait never reaches its last try, so it never sets failure texts.
constexpr int kStateQueryLastTry = 6;

// 127.0.0.0/8: the router (an emulator, a lab) is on this PC.
bool IsLoopbackAddress(const std::string& address) {
  return router::IsDottedIpv4(address) && address.starts_with("127.");
}

}  // namespace

ConnectRun::Next ConnectRun::Tunnel() {
  dialog_.DetailLine("Set up VPN tunnel. (Local IP = " + host::g_szLocalIp + ")", kOrdinary);
  if (const std::optional<tunnel::StrongswanProblem> problem = TunnelImpossible()) return StrongswanUnusable(*problem);
  tunnel::IpsecHost ipsec{host_.launcher, host_.directory, host_.ipsec_requests, host_.resolve};
  ipsec.tunnel_guard = tunnel::GuardBesideThisProgram();
  ipsec.detail_line = [this](std::string_view english) { dialog_.DetailLine(std::string(english), kOrdinary); };
  const bool installed = tunnel::ApplyIpsecPolicy(tunnel::IPSEC_APPLY, tunnel::g_szOsClass, tunnel_, ipsec);
  state::WipeText(tunnel_.psk);
  if (!installed) {
    // The values were checked when they arrived, so this is a router address or local
    // address the tools refuse: nothing was started, and there is no tunnel to query.
    SetFailure(router::kAccountDataFail);
    return FailureEnding(std::nullopt);
  }
  if (ipsec.strongswan_problem != tunnel::StrongswanProblem::kNone) return StrongswanUnusable(ipsec.strongswan_problem);
  g_szRouterAddr = tunnel_.router_address;  // dotted after a name was resolved
  // The system is given time to take up a policy its tool was only told of.
  if (!tunnel::TunnelUpOnceApplied(tunnel::g_szOsClass)) platform::Pause(kAfterPolicyMs);
  dialog_.ProgressLine("Establishing VPN connection to router.", kOrdinary);
  bool only_wait_failed = false;
  // A tunnel that charon could not bring up fails as the state query through it would.
  if (!ipsec.tunnel_failed && StateQuerySucceeds(only_wait_failed)) {
    dialog_.VpnResult(1);
    dialog_.Post(worker::REQ_START_ECHO, 0);
    Repaint();
    state::g_szCmdLine.Clear();  // automatic mode ends
    return Next::kEnd;
  }
  // The policy stays: the next pass's installation replaces it, or the result handler
  // removes it.
  return FallBackOr([this, only_wait_failed] {
    if (!only_wait_failed) SetFailure(router::kAccountDataFail);
    dialog_.VpnResult(0);
    return CommonEnding();
  });
}

// On Linux without strongSwan nothing would protect the state query and the echoes,
// which carry the router's credentials: only a router on this PC goes without a tunnel.
std::optional<tunnel::StrongswanProblem> ConnectRun::TunnelImpossible() {
  const auto version = host_.os_version ? host_.os_version() : std::nullopt;
  if (!tunnel::LacksIpsecTool(version, tunnel::g_szOsClass)) return std::nullopt;
  if (!IsLoopbackAddress(g_szLanIp)) {
    const tunnel::StrongswanProblem problem = tunnel::FindStrongswanProblem();
    return problem == tunnel::StrongswanProblem::kNone ? tunnel::StrongswanProblem::kCharonNotRunning : problem;
  }
  if (!told_no_ipsec_tool_) {
    told_no_ipsec_tool_ = true;
    dialog_.DetailLine(std::string(tunnel::kNoTunnelForThisPcLine), kOrdinary);
  }
  return std::nullopt;
}

// Neither another address nor another port makes strongSwan usable: the run ends here.
ConnectRun::Next ConnectRun::StrongswanUnusable(tunnel::StrongswanProblem problem) {
  SetFailure(tunnel::StrongswanProblemText(problem));
  tunnel::g_bIpsecApplied = false;  // nothing of the tunnel is up: no further pass
  dialog_.VpnResult(0);           // the result handler takes away whatever was loaded
  return FailureEnding(std::nullopt);
}

bool ConnectRun::StateQuerySucceeds(bool& only_wait_failed) {
  const router::LanRequest request{AccountInUse(), g_szLanIp, KeyInUse()};
  const std::optional<std::string> url = router::ConnectionStateUrl(request);
  for (int query = 1; query <= kStateQueryTries; ++query) {
    const auto command =
        url ? router::ComposeGetwebCommand(router::WebRequest::kConnectionState, *url, query) : std::nullopt;
    router::RunResult run;
    if (command) run = runner_.Run(*command, {query, kStateQueryLastTry, query * 10});
    only_wait_failed = !run.wait_succeeded;
    if (!run.wait_succeeded) continue;
    Repaint();
    if (run.reply && router::ReportsTunnelUp(*run.reply)) return true;
  }
  return false;
}

}  // namespace vexakey::connection
