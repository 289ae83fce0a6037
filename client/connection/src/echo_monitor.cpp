#include "vexakey/connection/echo_monitor.h"

#include <string>
#include <system_error>
#include <thread>

#include "connection_state.h"
#include "in_use.h"
#include "vpn_result.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/connection/worker_dialog.h"
#include "vexakey/platform/clock.h"
#include "vexakey/router/getweb_stop.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/language.h"
#include "vexakey/tunnel/ipsec_tool_file.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/tunnel/swanctl_tool.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {
namespace {

constexpr int kMaxEchoFailures = 6;
constexpr int kEchoWaitTimeoutS = 30;
constexpr int kEchoGiveUpMs = 25000;  // a pending echo counts as failed after this
constexpr int kReadAgainMs = 1000;

// Steps 1 to 3 and the wait of one echo, on the echo's thread: empty the record, start
// getweb with the echo request, give it time, fill the record, tell the dialog, wait.
// The echo waits on a record of its own, so an earlier echo still waiting reads nothing
// this one writes; only the newest echo's outcome reaches the record the dialog polls.
// `stop` ends the echo's getweb when the monitor forgets the echo; the runner obeys it.
void RunEcho(const std::optional<router::GetwebCommand>& command, router::WebRequestRunner runner,
             const std::shared_ptr<router::GetwebStop>& stop, const std::function<void()>& started, int attempt,
             const std::function<bool()>& tunnel_up) {
  const std::uint64_t echo = router::g_EchoWait.Begin();
  router::WaitRequest wait;
  runner.ObeyStop(*stop);
  // An echo without its tunnel is not sent: it carries the router's credentials.
  if (command && tunnel_up()) wait.getweb = runner.StartAndGiveTime(*command);
  wait.SetReplyFile(router::ReplyFileOf(router::WebRequest::kEcho));
  wait.attempt = attempt;
  wait.last_attempt = kMaxEchoFailures;
  wait.timeout_s = kEchoWaitTimeoutS;
  wait.language = state::g_nLanguage;
  wait.directory = runner.directory();
  started();
  router::g_EchoWait.Publish(echo, router::WaitForGetwebThread(&wait));
}

std::optional<router::GetwebCommand> EchoCommand() {
  const std::optional<std::string> url = router::EchoUrl({AccountInUse(), g_szLanIp, KeyInUse()});
  return url ? router::ComposeGetwebCommand(router::WebRequest::kEcho, *url) : std::nullopt;
}

}  // namespace

// With strongSwan the tunnel is charon's to keep: it is asked before each echo. The other
// classes have no way to ask.
std::function<bool()> EchoMonitor::TunnelCheck() const {
  if (tunnel::g_szOsClass != "linux") return [] { return true; };
  platform::Launcher& launcher = host_.launcher;
  return [&launcher] { return tunnel::SwanctlTunnelInstalled(launcher); };
}

void EchoMonitor::OnEchoTimer(int timer_id, ConnectionWindow& window) {
  if (timer_id != kEchoTimerId && timer_id != kPollTimerId) return;
  window_ = &window;
  DeleteLeftTool();
  if (timer_id == kEchoTimerId) {
    StartEcho();
  } else {
    Poll();
  }
}

void EchoMonitor::StartEcho() {
  const std::uint64_t generation = generation_;
  auto started = [this, generation] { window_->RunOnDialogThread([this, generation] { OnEchoStarted(generation); }); };
  // The echo goes to the profile's router too, through the tunnel: pinned as well (an
  // http request, so getweb only checks the pin's form).
  router::WebRequestRunner runner(host_.launcher, host_.directory);
  runner.PinRouterCertificate(RouterCertificateInUse());
  echo_stop_ = std::make_shared<router::GetwebStop>();
  try {
    std::thread(RunEcho, EchoCommand(), std::move(runner), echo_stop_, std::move(started), g_nEchoFailures.load(),
                TunnelCheck())
        .detach();
  } catch (const std::system_error&) {
    // No thread for the echo: it counts as failed.
    if (g_nEchoFailures >= kMaxEchoFailures) {
      ConnectionLost();
    } else {
      ++g_nEchoFailures;
    }
  }
}

void EchoMonitor::Forget() {
  ++generation_;
  if (echo_stop_) echo_stop_->Stop();
}

void EchoMonitor::OnEchoStarted(std::uint64_t generation) {
  if (generation != generation_) return;  // the timers were stopped meanwhile
  started_ = std::chrono::steady_clock::now();
  window_->StartPollTimer();
}

void EchoMonitor::Poll() {
  if (judging_) return;
  if (router::g_EchoWait.result.load() == 0) {
    const auto waited = std::chrono::steady_clock::now() - started_;
    if (waited > std::chrono::milliseconds(platform::ScaledMs(kEchoGiveUpMs))) CountFailure();
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(host_.directory / router::kGetwebLog, ignored);
  window_->Repaint();
  JudgeReply(false);
}

void EchoMonitor::JudgeReply(bool retried) {
  const std::optional<std::string> reply =
      router::ReadReplyFile(host_.directory, router::ReplyFileOf(router::WebRequest::kEcho));
  if (!reply && !retried) {
    // Read once more a moment later, without holding up the dialog meanwhile.
    judging_ = true;
    const std::uint64_t generation = generation_;
    window_->RunLater(kReadAgainMs, [this, generation] {
      judging_ = false;
      if (generation == generation_) JudgeReply(true);
    });
    return;
  }
  if (reply && router::ReportsTunnelUp(*reply)) {
    std::error_code ignored;
    std::filesystem::remove(host_.directory / router::kGetwebLog, ignored);
    window_->StopPollTimer();
    g_nEchoFailures = 0;
    return;
  }
  CountFailure();
}

void EchoMonitor::CountFailure() {
  window_->StopPollTimer();
  if (++g_nEchoFailures >= kMaxEchoFailures) ConnectionLost();
}

void EchoMonitor::ConnectionLost() {
  g_nEchoFailures = 0;
  window_->StopEchoTimers();
  Forget();
  // An echo given up on after its time never had its log deleted; nothing will now.
  std::error_code ignored;
  std::filesystem::remove(host_.directory / router::kGetwebLog, ignored);
  ClearFailure();
  OnVpnResult(0, *window_, host_.directory, [] {}, false);
  window_->AppendLine(kVpnConnectionStopped.en, kFailure);
  window_->EnableActionButtons();
  window_->SetCaptions(worker::CAPTIONS_CONNECT);
  window_->SetTrayState(worker::TRAY_DISCONNECTED);
  window_->ShowMessage(texts::Pick(kVpnConnectionStopped, state::g_nLanguage));
}

void EchoMonitor::DeleteLeftTool() const {
  std::error_code ignored;
  std::filesystem::remove(host_.directory / tunnel::kToolFileName, ignored);
}

}  // namespace vexakey::connection
