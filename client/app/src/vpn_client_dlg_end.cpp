// Ends that do not come from the window's own buttons: a signal, the end of the desktop
// session, a pulled key, the window manager's close. A live connection is taken down
// first: the tunnel at once, then the stop dialogue with the router within a short limit.
#include <QTimer>

#include "dialog_connection_window.h"
#include "vexakey/app/features/tray_features.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/connection/worker_dialog.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/started_programs.h"
#include "vexakey/router/reply_files.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

// The stop dialogue before the end asks once and briefly (two requests of ten seconds at
// most); after this the client ends whatever the router said.
constexpr int kDisconnectDeadlineMs = 25000;
// getweb ends at once on SIGTERM, removing its partial reply.
constexpr int kProgramsEndMs = 2000;
constexpr std::string_view kGetwebName = "getweb";

}  // namespace

bool CVPNClientDlg::Connected() const {
  return texts::InAnyLanguage(texts::kDisconnectCaption, ControlText(1025));
}

void CVPNClientDlg::EndOnRequest(std::string_view why) {
  if (exited_) return;
  if (ending_) {
    ExitClient();  // asked again: no more waiting for the router
    return;
  }
  AppendMessage(why, connection::kOrdinary);
  DisconnectThenExit();
}

void CVPNClientDlg::EndAfterKeyPulled() {
  if (!Connected()) {
    ExitClient();
    return;
  }
  AppendMessage("The USB key was pulled out: the VPN connection is ended and the client closes.",
                connection::kFailure);
  SetTrayState(worker::TRAY_DISCONNECTED);  // the notification
  DisconnectThenExit();
}

void CVPNClientDlg::DisconnectThenExit() {
  ending_ = true;
  if (!Connected()) {
    ExitClient();
    return;
  }
  // The tunnel goes first; the stop dialogue goes to the router's WAN address and needs
  // none. The window goes too: nothing in it can be used any more.
  services_.features.host_network->ApplyIpsecPolicy(tunnel::IPSEC_REMOVE, *this);
  hide();
  // Not scaled: the stop dialogue's own waits are, and end it first.
  QTimer::singleShot(kDisconnectDeadlineMs, this, [this] { ExitClient(); });
  services_.features.connection->DisconnectBeforeEnd(*connection_window_, [this] { ExitClient(); });
}

void CVPNClientDlg::EndWithoutWindow() {
  if (exited_) return;
  exited_ = true;
  services_.features.host_network->ApplyIpsecPolicy(tunnel::IPSEC_REMOVE, *this);
  EndStartedPrograms();
  key::g_RememberedUserPin.Wipe();
}

void CVPNClientDlg::EndStartedPrograms() {
  platform::EndStartedPrograms(kGetwebName, kProgramsEndMs);
  // Only the work folder holds them; before the login none was made.
  if (!work_folder_.empty()) router::DeleteReplyFiles(work_folder_);
}

}  // namespace vexakey::app