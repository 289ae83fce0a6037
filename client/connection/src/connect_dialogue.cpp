// The challenge and the response: the router's two login requests of a connect.
#include "connect_run.h"
#include "connection_state.h"
#include "in_use.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/clock.h"
#include "vexakey/router/router_reply.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"
#include "vexakey/tunnel/os_class.h"

namespace vexakey::connection {
namespace {

constexpr int kStartTries = 3;
constexpr int kStartTimeoutS = 30;
constexpr int kResponseTimeoutS = 45;
constexpr int kAfterStolenKeyReportMs = 5000;
// A message-list line of our own: without it the user would read only the HTTPS
// connection failure, for a router that may be a stranger.
constexpr const char* kCertificateRefused = "The router's certificate was refused.";

}  // namespace

// Asks the router for a challenge at the current address and port. Without a usable answer the
// fallback order starts a new pass while an address or port is left; a reply with a status goes to
// OnStartReply.
ConnectRun::Next ConnectRun::Challenge() {
  if (tunnel::g_szOsClass == "2000") {
    // The 2000 tool takes dotted addresses only.
    const std::optional<std::string> dotted = host_.resolve(g_szRouterAddr);
    if (!dotted) return UnusableReply(std::nullopt);
    // Kept in the global so that Response() hands the tunnel the same address. The next pass sets
    // g_szRouterAddr from the profile again, so a name is resolved anew after a fallback.
    g_szRouterAddr = *dotted;
  }
  const std::optional<router::RunResult> run = RunStartRequest();
  if (!run) {
    // A request that cannot be made fails as one that is never answered, with the
    // account-data text when nothing else is left.
    return UnusableReply(std::nullopt);
  }
  if (!run->wait_succeeded) {
    if (run->certificate_refused) dialog_.DetailLine(kCertificateRefused, kFailure);
    return FallBackOr([this] { return WaitFailureEnding(); });
  }
  Repaint();
  std::optional<std::string> reply = run->reply;
  runner_.DeleteFile(router::ReplyFileOf(router::WebRequest::kStart));
  if (!HasStatus(reply)) return UnusableReply(std::move(reply));
  dialog_.ProgressLine("Got challenge from router.", kOrdinary);
  return OnStartReply(*reply);
}

// Returns nothing when the URL or the command cannot be composed. A request that ran without an
// answer comes back as a result with wait_succeeded false, which can also tell of a refused
// certificate.
std::optional<router::RunResult> ConnectRun::RunStartRequest() {
  const router::StartRequest request{
      AccountInUse(), WanInUse(), KeyInUse(), tunnel::g_szOsClass,
      state::g_bSoftKey ? std::optional<std::string_view>(host::g_szLocalMac) : std::nullopt};
  const std::optional<std::string> url = router::StartConnectionUrl(request);
  const auto command = url ? router::ComposeGetwebCommand(router::WebRequest::kStart, *url) : std::nullopt;
  dialog_.ProgressLine("Start connection and challenge response protocol.", kOrdinary);
  if (!command) return std::nullopt;
  router::RunResult result;
  // Relies on a new RunResult starting with wait_succeeded false, and stops at the first wait that
  // succeeds. The plan gets the attempt and the total because the wait sets the failure texts on
  // its last try, here the third.
  for (int attempt = 1; attempt <= kStartTries && !result.wait_succeeded; ++attempt) {
    result = RunLoginRequest(*command, {attempt, kStartTries, kStartTimeoutS});
  }
  return result;
}

router::RunResult ConnectRun::RunLoginRequest(const router::GetwebCommand& command, const router::WaitPlan& plan) {
  router::RunResult result = runner_.Run(command, plan);
  // Once set, the mark stays for the run: a 401 at the first address followed by a timeout at the
  // second still ends with the refused-login text.
  login_refused_ = login_refused_ || result.login_refused;
  return result;
}

ConnectRun::Next ConnectRun::WaitFailureEnding() {
  // The wait's text would only say that HTTPS failed. The user name and password are the
  // ones typed in for a soft key, else those of the key's profile.
  if (login_refused_) {
    SetFailure(state::g_bSoftKey ? texts::kRouterLoginRefused : texts::kKeyRouterLoginRefused);
  }
  return FailureEnding(std::nullopt);
}

ConnectRun::Next ConnectRun::OnStartReply(const std::string& reply) {
  const router::StartReply start = router::InterpretStartReply(reply, offered_version_);
  if (start.version) key::g_AccountProfile.version = *start.version;
  switch (start.outcome) {
    case router::StartReplyOutcome::kVersionDowngrade:
      // The start request is repeated at the same address, and its reply is judged against version
      // "1" until the next Pass() sets "2" again.
      offered_version_ = "1";
      return Next::kChallenge;
    case router::StartReplyOutcome::kVersionFail:
      SetFailure(router::kHttpsVersionFail);
      return FailureEnding(reply, start.status);
    case router::StartReplyOutcome::kChallenge:
      key::g_szChallenge = start.challenge;
      return Next::kResponse;
    case router::StartReplyOutcome::kStolenKey:
      return StolenKey(start);
    case router::StartReplyOutcome::kNoAction:
    case router::StartReplyOutcome::kRefused:
      // A clear refusal ends the run without trying another address or port; only the malformed
      // replies below reach the fallback order.
      SetFailure(router::kAccountDataFail);
      return FailureEnding(reply, start.status);
    case router::StartReplyOutcome::kNoStatus:
    case router::StartReplyOutcome::kNoVersion:
    case router::StartReplyOutcome::kNoStatusValue:
    case router::StartReplyOutcome::kNoChallenge:
      break;
  }
  return UnusableReply(reply);
}

ConnectRun::Next ConnectRun::StolenKey(const router::StartReply& start) {
  // The erasing comes first and is waited for, because the report carries its outcome: 1 erased, 0
  // not erased or not asked for.
  const int erased = start.erase_key ? dialog_.EraseKey() : 0;
  const router::StolenKeyReport report{AccountInUse(), WanInUse(), key::g_AccountProfile.group_name, key::g_szKeySerial,
                                       erased};
  if (const std::optional<std::string> url = router::StolenKeyReportUrl(report)) {
    if (const auto command = router::ComposeGetwebCommand(router::WebRequest::kStolenKeyReport, *url)) {
      runner_.StartUnwaited(*command);
    }
  }
  platform::Pause(kAfterStolenKeyReportMs);
  dialog_.ExitRequest();
  return Next::kEnd;
}

ConnectRun::Next ConnectRun::Response() {
  const auto command = AnswerChallenge(dialog_, router::WebRequest::kResponse);
  dialog_.ProgressLine("Send response to router.", kOrdinary);
  router::RunResult run;
  // Without a command, run keeps wait_succeeded false and counts as unanswered. Unlike the start
  // request, a response is sent once per challenge: a retry fetches a new challenge, so
  // challenge_try_ serves as the attempt number.
  if (command) run = RunLoginRequest(*command, {challenge_try_, router::kChallengeTries, kResponseTimeoutS});
  if (!run.wait_succeeded) {
    // No fallback resets challenge_try_, so once the tries are used up a failed wait at the next
    // address goes straight to the fallback order.
    if (challenge_try_ < router::kChallengeTries) return RetryChallenge();
    return FallBackOr([this] {
      dialog_.ProgressLine("Connection fail.", kFailure);
      return WaitFailureEnding();
    });
  }
  Repaint();
  std::optional<std::string> reply = std::move(run.reply);
  runner_.DeleteFile(router::ReplyFileOf(router::WebRequest::kResponse));
  if (!HasStatus(reply)) return UnusableReply(std::move(reply));
  dialog_.ProgressLine("Got preshared key and IPSec SA data.", kOrdinary);
  router::ResponseReply answer = router::InterpretResponseReply(*reply, challenge_try_);
  switch (answer.outcome) {
    case router::ResponseReplyOutcome::kRetryChallenge:
      // No limit is checked here: InterpretResponseReply was given challenge_try_ and decides
      // whether another try is due.
      state::WipeText(*reply);
      return RetryChallenge();
    case router::ResponseReplyOutcome::kUnfitKey:
      dialog_.DetailLine(router::KeyFaultLine(answer.key_fault), kFailure);
      [[fallthrough]];
    case router::ResponseReplyOutcome::kRefused:
    case router::ResponseReplyOutcome::kMissingField:
      SetFailure(router::kAccountDataFail);
      return FailureEnding(std::move(reply), answer.status);
    case router::ResponseReplyOutcome::kNoStatus:
      return UnusableReply(std::move(reply));
    case router::ResponseReplyOutcome::kAccepted:
      break;
  }
  // The reply carries the preshared key. From here the key travels on in tunnel_, which Tunnel()
  // wipes once the policy is applied and the destructor wipes again.
  state::WipeText(*reply);
  g_szStatus = answer.status;
  g_szLanIp = answer.lan_ip;
  g_szSecureSubnet = answer.secure_subnet;
  tunnel_ = tunnel::TunnelParameters{host::g_szLocalIp, g_szRouterAddr, answer.secure_subnet,
                                   answer.ike,        answer.esp,      answer.psk};
  return Next::kTunnel;
}

}  // namespace vexakey::connection
