// The steps of one connect run and what the run keeps between them. Internal to the
// connection room: callers use ConnectWorker.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vexakey/connection/connection_host.h"
#include "vexakey/connection/worker_dialog.h"
#include "vexakey/host/host_state.h"
#include "vexakey/router/getweb_stop.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/tunnel/ipsec_values.h"
#include "vexakey/tunnel/strongswan_setup.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {

class ConnectRun {
 public:
  // `cancel`, when given, cancels the run once stopped.
  ConnectRun(ConnectionHost& host, WorkerDialog& dialog, router::GetwebStop* cancel = nullptr);
  ~ConnectRun();
  ConnectRun(const ConnectRun&) = delete;
  ConnectRun& operator=(const ConnectRun&) = delete;
  void Run();

 private:
  // Where a step sends the run next.
  enum class Next { kNewPass, kChallenge, kResponse, kTunnel, kEnd };

  Next Pass();        // preparations and the router address
  Next Challenge();   // the start request and its reply
  Next Response();    // the token's answer and the tunnel values
  Next Tunnel();      // the policy and the state query through it
  bool FirstPassPreparations();
  bool ChooseRouterAddress();
  std::optional<router::RunResult> RunStartRequest();
  // One request of the login dialogue; notes a refused login.
  router::RunResult RunLoginRequest(const router::GetwebCommand& command, const router::WaitPlan& plan);
  Next OnStartReply(const std::string& reply);
  Next StolenKey(const router::StartReply& start);
  bool StateQuerySucceeds(bool& only_wait_failed);
  std::optional<tunnel::StrongswanProblem> TunnelImpossible();
  Next StrongswanUnusable(tunnel::StrongswanProblem problem);

  // The fallback order; `nothing_left` is the step's own failure.
  Next FallBackOr(const std::function<Next()>& nothing_left);
  // A missing, short or malformed reply: the fallback order, else the account-data failure.
  Next UnusableReply(std::optional<std::string> reply);
  Next FailureEnding(std::optional<std::string> reply, const std::string& status = {});
  // A login request whose waits failed everywhere: the wait's texts, or what to do about
  // a login the router refused.
  Next WaitFailureEnding();
  // `tray_state` of REQ_TRAY_STATE: link failed unless told.
  Next CommonEnding(worker::TrayOperation tray_state = worker::TRAY_LINK_FAIL);
  Next RetryChallenge();
  // The user cancelled: checked at every step, before any fallback or retry.
  bool Cancelled() const;
  Next CancelledEnding();

  void Repaint();


  ConnectionHost& host_;
  WorkerDialog& dialog_;
  router::GetwebStop* cancel_;
  router::WebRequestRunner runner_;
  int challenge_try_ = 1;  // never reset by a fallback
  int port_try_ = 1;
  bool port_changed_ = false;
  std::string offered_version_ = "2";
  bool told_no_ipsec_tool_ = false;  // the line is said once a run
  bool login_refused_ = false;       // a login request of the run got HTTP 401
  tunnel::TunnelParameters tunnel_;  // the response's values; the key is wiped after use
};

}  // namespace vexakey::connection
