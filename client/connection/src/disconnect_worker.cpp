/*
 * Takes a tunnel down by asking the router first and removing the local policy only after the
 * router has confirmed. A stop request brings back a challenge, the answer goes out as a second
 * request, and the pair is repeated for as long as a step returns kAgain. The challenge try and
 * the offered version are kept in the run object, so they carry over from one round to the next.
 * Failures end in FailureEnding, which leaves the policy installed and has the echo start again.
 */
#include "vexakey/connection/disconnect_worker.h"

#include <optional>
#include <string>

#include "connection_state.h"
#include "in_use.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/host/host_state.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/clock.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {
namespace {

constexpr int kAfterRemovalMs = 1000;

class DisconnectRun {
 public:
  DisconnectRun(ConnectionHost& host, WorkerDialog& dialog, const DisconnectLimits& limits)
      : host_(host), dialog_(dialog), limits_(limits), runner_(host.launcher, host.directory) {
    // Set before the first request, because the stop request already carries the router login.
    runner_.PinRouterCertificate(RouterCertificateInUse());
  }

  void Run() {
    ClearFailure();
    dialog_.Post(worker::REQ_DISABLE_BUTTONS, 0);
    FlushArpCache(host_);
    while (true) {
      const Step step = StopOnce();
      if (step == Step::kAgain) continue;
      // kEnded needs nothing more here: FailureEnding has already reported and given the buttons
      // back.
      if (step == Step::kStopped) Stopped();
      return;
    }
  }

 private:
  enum class Step { kAgain, kStopped, kEnded };

  // One stop request and its response; kAgain starts over with the stop request.
  Step StopOnce() {
    std::optional<std::string> reply =
        Fetch(router::WebRequest::kStop, StopCommand(), limits_.stop_tries, limits_.stop_timeout_s);
    if (!fetched_) return FailureEnding(std::nullopt);
    if (!HasStatus(reply)) return AccountDataFailure(std::move(reply));
    dialog_.ProgressLine("Got response from router.", kOrdinary);
    const router::StartReply stop = router::InterpretStopReply(*reply, offered_version_);
    // KeyInUse reads the version from the profile, so a stop request sent after this one carries
    // the version the router named.
    if (stop.version) key::g_AccountProfile.version = *stop.version;
    switch (stop.outcome) {
      case router::StartReplyOutcome::kVersionDowngrade:
        // Starting over for the version leaves challenge_try_ alone, so it costs none of the
        // challenge tries. The lower offer stays for the rest of the run.
        offered_version_ = "1";
        return Step::kAgain;
      case router::StartReplyOutcome::kVersionFail:
        SetFailure(router::kHttpsVersionFail);
        return FailureEnding(std::move(reply), stop.status);
      case router::StartReplyOutcome::kRefused:
        return AccountDataFailure(std::move(reply), stop.status);
      case router::StartReplyOutcome::kChallenge:
        break;
      default:
        return AccountDataFailure(std::move(reply), stop.status);
    }
    state::WipeText(*reply);
    // Has to be stored before AnswerStopChallenge, since the token answers whatever g_szChallenge
    // holds.
    key::g_szChallenge = stop.challenge;
    return AnswerStopChallenge();
  }

  // Sends the answer once per challenge. After a failed wait or a kRetryChallenge reply it does
  // not send the same answer again but goes back to the stop request for another challenge. With
  // challenge_tries at 3, tries 1 and 2 may go back and a failure on try 3 ends the run.
  Step AnswerStopChallenge() {
    const auto command = AnswerChallenge(dialog_, router::WebRequest::kStopResponse);
    dialog_.ProgressLine("Create response from challenge.", kOrdinary);
    std::optional<std::string> reply = Fetch(router::WebRequest::kStopResponse, command, 1,
                                             limits_.stop_response_timeout_s, challenge_try_);
    if (!fetched_) return challenge_try_ < limits_.challenge_tries ? RetryChallenge() : FailureEnding(std::nullopt);
    if (!HasStatus(reply)) return AccountDataFailure(std::move(reply));
    const router::StopResponseReply answer = router::InterpretStopResponseReply(*reply, challenge_try_);
    switch (answer.outcome) {
      case router::StopResponseOutcome::kRetryChallenge:
        state::WipeText(*reply);
        // The reply is wiped by now, so none is handed on and no detail line is made from it.
        if (challenge_try_ >= limits_.challenge_tries) return AccountDataFailure(std::nullopt);
        return RetryChallenge();
      case router::StopResponseOutcome::kConfirmed:
        state::WipeText(*reply);
        return Step::kStopped;
      case router::StopResponseOutcome::kFailed:
        SetFailure(router::kStopVpnFailed);
        return FailureEnding(std::move(reply), answer.status);
      case router::StopResponseOutcome::kNoStatus:
        break;
    }
    return AccountDataFailure(std::move(reply), answer.status);
  }

  std::optional<router::GetwebCommand> StopCommand() {
    const std::optional<std::string> url = router::StopConnectionUrl({AccountInUse(), WanInUse(), KeyInUse()});
    dialog_.ProgressLine("Handshaking for stop VPN connection.", kOrdinary);
    return url ? router::ComposeGetwebCommand(router::WebRequest::kStop, *url) : std::nullopt;
  }

  // Runs the request up to `tries` times (the try numbers counting on from
  // `first_attempt`); fetched_ tells whether a wait succeeded. Then the reply file is
  // read and deleted: nothing when it could not be read or is too short.
  std::optional<std::string> Fetch(router::WebRequest kind, const std::optional<router::GetwebCommand>& command,
                                   int tries, int timeout_s, int first_attempt = 1) {
    router::RunResult run;
    const int last = first_attempt + tries - 1;
    // With first_attempt 2 and tries 1, last is 2 and a single request runs as attempt 2. A
    // command that could not be composed skips the loop and leaves fetched_ false, just as a
    // failed wait does.
    for (int attempt = first_attempt; command && attempt <= last && !run.wait_succeeded; ++attempt) {
      run = runner_.Run(*command, {attempt, router::kChallengeTries, timeout_s});
    }
    // An empty result alone is ambiguous: the wait may have failed, or the reply may have been
    // unreadable. Callers tell the two apart by fetched_, which they must test before the next
    // Fetch overwrites it.
    fetched_ = run.wait_succeeded;
    if (!fetched_) return std::nullopt;
    dialog_.Post(worker::REQ_REPAINT, 0);
    runner_.DeleteFile(router::ReplyFileOf(kind));
    return std::move(run.reply);
  }

  Step RetryChallenge() {
    ++challenge_try_;
    dialog_.ProgressLine("Return to challenge response protocol and connect again.", kOrdinary);
    return Step::kAgain;
  }

  Step AccountDataFailure(std::optional<std::string> reply, const std::string& status = {}) {
    SetFailure(router::kAccountDataFail);
    return FailureEnding(std::move(reply), status);
  }

  Step FailureEnding(std::optional<std::string> reply, const std::string& status = {}) {
    if (reply) {
      // The line is made from the reply's text, so this comes before the wipe.
      if (const std::optional<std::string> line = router::FailedReplyLine(*reply, status)) {
        dialog_.DetailLine(*line, kOrdinary);
      }
      state::WipeText(*reply);
    }
    // Without a failure text nothing is shown, but the buttons, captions and echo below are
    // restored all the same.
    if (!worker::g_szMsgBoxText.Get().empty()) {
      dialog_.ProgressLine(worker::g_szProgressText.Get(), kFailure);
      dialog_.MessageBox();
    }
    dialog_.Post(worker::REQ_ENABLE_BUTTONS, 0);
    dialog_.Post(worker::REQ_SET_CAPTIONS, worker::CAPTIONS_DISCONNECT);
    dialog_.MenuRefresh();
    dialog_.Post(worker::REQ_START_ECHO, 0);  // still connected: the echo goes on
    return Step::kEnded;
  }

  // Reached only after the router confirmed the stop. The removal is given default parameters, and
  // the pause after it comes before the buttons are enabled, so they cannot start a new connect
  // while it lasts.
  void Stopped() {
    tunnel::TunnelParameters none;
    tunnel::IpsecHost ipsec{host_.launcher, host_.directory, host_.ipsec_requests, host_.resolve};
    tunnel::ApplyIpsecPolicy(tunnel::IPSEC_REMOVE, tunnel::g_szOsClass, none, ipsec);
    platform::Pause(kAfterRemovalMs);
    dialog_.Post(worker::REQ_ENABLE_BUTTONS, 0);
    dialog_.MenuRefresh();
    dialog_.Post(worker::REQ_SET_CAPTIONS, worker::CAPTIONS_CONNECT);
    dialog_.MenuRefresh();
    dialog_.Post(worker::REQ_TRAY_STATE, worker::TRAY_DISCONNECTED);
    dialog_.ProgressLine("Disconnect VPN OK.", kSuccess);
  }

  ConnectionHost& host_;
  WorkerDialog& dialog_;
  DisconnectLimits limits_;
  router::WebRequestRunner runner_;
  int challenge_try_ = 1;
  std::string offered_version_ = "2";
  bool fetched_ = false;
};

}  // namespace

void DisconnectWorker(ConnectionHost& host, WorkerDialog& dialog, const DisconnectLimits& limits) {
  DisconnectRun(host, dialog, limits).Run();
}

}  // namespace vexakey::connection
