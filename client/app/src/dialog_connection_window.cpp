#include "dialog_connection_window.h"

#include <QMetaObject>
#include <QTimer>

#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/platform/clock.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

constexpr int kPollPeriodMs = 2000;  // timer 1223

}  // namespace

void DialogConnectionWindow::AppendLine(std::string_view text, int colour) { dialog_.AppendMessage(text, colour); }

void DialogConnectionWindow::ShowMessage(std::string_view text) { dialog_.ShowMessage(text); }

void DialogConnectionWindow::EnableActionButtons() { dialog_.EnableActionButtons(true); }

void DialogConnectionWindow::SetCaptions(int which) { dialog_.SetCaptions(which); }

void DialogConnectionWindow::SetTrayState(int operation) { dialog_.SetTrayState(operation); }

void DialogConnectionWindow::Repaint() { dialog_.Repaint(); }

void DialogConnectionWindow::RemovePolicy() {
  dialog_.services_.features.host_network->ApplyIpsecPolicy(tunnel::IPSEC_REMOVE, dialog_);
}

void DialogConnectionWindow::StartWorker(std::function<void()> body) { worker::StartWorker(&dialog_, std::move(body)); }

void DialogConnectionWindow::StartPollTimer() {
  StopPollTimer();  // a running one starts its period afresh
  dialog_.poll_timer_ = dialog_.startTimer(platform::ScaledMs(kPollPeriodMs));
}

// Zero means no timer is running, so a second stop does nothing. StartPollTimer relies on this for
// its first start.
void DialogConnectionWindow::StopPollTimer() {
  if (dialog_.poll_timer_ != 0) dialog_.killTimer(dialog_.poll_timer_);
  dialog_.poll_timer_ = 0;
}

void DialogConnectionWindow::StopEchoTimers() { dialog_.StopTimers(); }

// Queued even when the caller is already on the dialog's thread, so the work never runs inside
// this call but later, from the event loop.
void DialogConnectionWindow::RunOnDialogThread(std::function<void()> work) {
  QMetaObject::invokeMethod(&dialog_, std::move(work), Qt::QueuedConnection);
}

// The dialog is the context object: if it is destroyed before the delay ends, the work is dropped.
void DialogConnectionWindow::RunLater(int delay_ms, std::function<void()> work) {
  QTimer::singleShot(platform::ScaledMs(delay_ms), &dialog_, std::move(work));
}

}  // namespace vexakey::app