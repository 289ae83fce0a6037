// The echo monitor: once a minute (timer 1222) it asks the router through the tunnel
// whether the connection is still there, and polls for the answer every two seconds
// (timer 1223). Six failed echoes in a row declare the connection lost; one good echo
// resets the count.
//
// The dialog's thread never waits for an echo: starting getweb, the pause that gives it
// time and the wait for its reply run on the echo's own thread, which then has the
// dialog note the start and start the poll timer, in the order the dialog would have.
#pragma once

#include <functional>

#include <chrono>
#include <cstdint>
#include <memory>

#include "vexakey/connection/connection_host.h"
#include "vexakey/connection/connection_window.h"
#include "vexakey/router/getweb_stop.h"

namespace vexakey::connection {

inline constexpr int kEchoTimerId = 1222;
inline constexpr int kPollTimerId = 1223;

class EchoMonitor {
 public:
  explicit EchoMonitor(ConnectionHost& host) : host_(host) {}

  // The dialog's timer handler for 1222 and 1223; other ids do nothing. The window must
  // outlive the monitor's work: an echo in flight reports to it later.
  void OnEchoTimer(int timer_id, ConnectionWindow& window);
  // Forget an echo in flight: its start no longer starts the poll timer, and its getweb
  // ends. The dialog calls it whenever it stops the echo timers.
  void Forget();

 private:
  void StartEcho();
  // What the echo's thread asks before it sends: whether the tunnel still stands.
  std::function<bool()> TunnelCheck() const;
  void OnEchoStarted(std::uint64_t generation);
  void CountFailure();  // one more failed echo; the sixth ends the connection
  void Poll();
  void JudgeReply(bool retried);
  void ConnectionLost();
  void DeleteLeftTool() const;

  ConnectionHost& host_;
  ConnectionWindow* window_ = nullptr;
  std::uint64_t generation_ = 0;     // counts forgotten echoes
  std::chrono::steady_clock::time_point started_{};  // when the last echo's wait started
  bool judging_ = false;             // a reply is being read again after a failed open
  // Ends the newest echo's getweb when the echo is forgotten: an echo must not run beside
  // the stop dialogue, whose getweb writes the same log.
  std::shared_ptr<router::GetwebStop> echo_stop_;
};

}  // namespace vexakey::connection
