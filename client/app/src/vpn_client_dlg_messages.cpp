// The private messages from workers and the requests they carry.
#include <QTimerEvent>

#include <array>

#include "dialog_connection_window.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/clock.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

constexpr int kEchoPeriodMs = 60000;  // timer 1222: an echo through the tunnel

// The group of controls REQ_ENABLE_BUTTONS and REQ_DISABLE_BUTTONS switch besides 1025
// and 1026: 1 the router login fields; 2 the provisioning controls (administrator).
constexpr std::array<int, 3> kRouterFields = {1008, 1009, 1010};

// Releases the waiting worker when a handler ends, however it ends.
struct ReleaseWorkerAtEnd {
  bool waited;
  ~ReleaseWorkerAtEnd() {
    if (waited) worker::ReleaseWaitingWorker();
  }
};

}  // namespace

bool CVPNClientDlg::event(QEvent* event) {
  if (event->type() != worker::DialogMessageEvent::EventType()) return QDialog::event(event);
  const auto* message = static_cast<worker::DialogMessageEvent*>(event);
  OnDialogMessage(message->message(), message->wParam(), message->lParam(), message->waited());
  return true;
}

void CVPNClientDlg::OnDialogMessage(int message, std::intptr_t w_param, std::intptr_t l_param, bool waited) {
  switch (message) {
    case worker::WM_WORKER_REQUEST:
      worker::HandleWorkerRequest(*this, w_param, l_param, waited);  // releases the worker itself
      return;
    case worker::WM_VPN_RESULT: {
      ReleaseWorkerAtEnd release{waited};
      if (edition_.administrator) return;  // the administrator edition has no connection
      services_.features.connection->OnVpnResult(*connection_window_, w_param);
      return;
    }
    case worker::WM_TOKEN_CHALLENGE: {
      ReleaseWorkerAtEnd release{waited};
      if (edition_.administrator) return;
      state::SetReader(ControlText(1029));  // the answer takes the reader afresh from the list
      RunKeyJob(
          [&](key::KeyJobWindow& window) {
            return services_.features.key_jobs->AnswerChallenge(window, state::g_szReader);
          },
          JobButtons::kLeave);  // the connect worker's to hold
      return;
    }
    case worker::WM_EXIT_REQUEST:
      ExitClient();
      return;
    case worker::WM_TRAY_NOTIFY:
      services_.features.tray->OnTrayNotify(w_param, l_param);
      return;
    case worker::WM_MENU_REFRESH:  // the tray menu reads the buttons each time it opens
    default:
      return;
  }
}

// A group other than 1 or 2 switches just the action and back buttons. DisableButtons mirrors
// this, so a pair of requests must name the same group or some fields keep the wrong state.
void CVPNClientDlg::EnableButtons(std::intptr_t group) {
  SetEnabled(1025, true);
  SetEnabled(1026, true);
  if (group == 1) {
    for (const int id : kRouterFields) SetEnabled(id, true);
  } else if (group == 2) {
    SetGroupPageEnabled(true);
  }
  update();
}

void CVPNClientDlg::DisableButtons(std::intptr_t group) {
  // A connect starting on the connection page: the action button stays, to cancel it.
  const bool connect_starts =
      state::g_nPage == texts::PAGE_CONNECTION && texts::InAnyLanguage(texts::kConnectCaption, ControlText(1025));
  if (connect_starts) SetControlText(1025, texts::Pick(texts::kCancelCaption, state::g_nLanguage));
  SetEnabled(1025, connect_starts);
  SetEnabled(1026, false);
  if (group == 1) {
    for (const int id : kRouterFields) SetEnabled(id, false);
  } else if (group == 2) {
    SetGroupPageEnabled(false);
  }
  update();
}

void CVPNClientDlg::AddDetailLine(std::intptr_t colour) {
  AppendMessage(worker::g_szDetailText.Get(), static_cast<int>(colour));
}

void CVPNClientDlg::AddProgressLine(std::intptr_t colour) {
  AppendMessage(worker::g_szProgressText.Get(), static_cast<int>(colour));
}

void CVPNClientDlg::ShowMessageBox() { ShowMessage(worker::g_szMsgBoxText.Get()); }

void CVPNClientDlg::Repaint() { update(); }

void CVPNClientDlg::SetCaptions(std::intptr_t which) {
  const int language = state::g_nLanguage;
  switch (which) {
    case worker::CAPTIONS_DISCONNECT:
      SetControlText(1025, texts::Pick(texts::kDisconnectCaption, language));
      return;
    case worker::CAPTIONS_CONNECT:
      SetControlText(1025, texts::Pick(texts::kConnectCaption, language));
      return;
    case worker::CAPTIONS_EXPORT: {
      const texts::ButtonCaptions buttons = texts::PageButtonCaptions(texts::PAGE_PROVISION, language);
      SetControlText(1025, buttons.action);
      SetControlText(1026, buttons.back);
      return;
    }
    default:
      return;
  }
}

void CVPNClientDlg::SetTrayState(std::intptr_t operation) {
  services_.features.tray->UpdateTrayIcon(static_cast<int>(operation));
}

void CVPNClientDlg::EraseKey() {
  // The erase takes the reader afresh from the list.
  const std::string reader = ControlText(1029);
  const FeatureResult result = RunKeyJob(
      [&](key::KeyJobWindow& window) { return services_.features.key_jobs->EraseKeyToFactory(window, reader); },
      JobButtons::kLeave);  // the connect worker's to hold
  key::g_nKeyErased = result == FeatureResult::kSuccess ? 1 : 0;
}

void CVPNClientDlg::StartEcho() {
  // Zero means no timer is running. Without this check a second request would overwrite the first
  // id, and StopTimers could no longer kill that timer.
  if (echo_timer_ == 0) echo_timer_ = startTimer(platform::ScaledMs(kEchoPeriodMs));
}

void CVPNClientDlg::StopTimers() {
  // Resetting the id to zero lets StartEcho start again and makes a repeated stop harmless. The
  // connection is told even when neither timer was running.
  for (int* timer : {&echo_timer_, &poll_timer_}) {
    if (*timer != 0) killTimer(*timer);
    *timer = 0;
  }
  services_.features.connection->EchoTimersStopped();
}

void CVPNClientDlg::SetCloseRunValue(std::intptr_t which) {
  if (which == 1) startup::WriteRunValue(startup::kCloseValue, m_szBaseDir + std::string(startup::kIpsecCloseCommand));
  if (which == 2) startup::WriteRunValue(startup::kCloseValue, "");
}

void CVPNClientDlg::ReadFields(std::intptr_t which) {
  if (edition_.administrator) ReadAdminPage(which);
}

void CVPNClientDlg::ProvisionPage(std::intptr_t step) {
  if (edition_.administrator) AdminProvisionStep(step);
}

void CVPNClientDlg::timerEvent(QTimerEvent* event) {
  if (edition_.administrator) return;  // no echo: nothing is connected
  // A stopped timer's id is zero, which Qt never gives to a running timer, so it matches no event.
  // 1222 and 1223 tell the connection which of the two fired.
  if (event->timerId() == echo_timer_) services_.features.connection->OnEchoTimer(*connection_window_, 1222);
  if (event->timerId() == poll_timer_) services_.features.connection->OnEchoTimer(*connection_window_, 1223);
}

}  // namespace vexakey::app