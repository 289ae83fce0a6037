/*
 * Turns a connect run's outcome into what the window shows and decides whether another run
 * follows. The policy-applied flag gates both paths, and the retry moves the shared address
 * indexes on before it starts the next run, which works from them.
 */
#include "vpn_result.h"

#include <string>
#include <system_error>

#include "connection_state.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/connection/worker_dialog.h"
#include "vexakey/host/host_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/language.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/ipsec_tool_file.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {
namespace {

void ShowConnected(ConnectionWindow& window) {
  window.AppendLine("VPN connection OK.", kSuccess);
  window.EnableActionButtons();
  window.SetCaptions(worker::CAPTIONS_DISCONNECT);
  window.SetTrayState(worker::TRAY_CONNECTED);
  window.Repaint();
}

void TryNextAddressOrReport(ConnectionWindow& window, const std::function<void()>& start_connect) {
  host::LocalAddressTable& locals = host::g_LocalAddressTable;
  // After a reset the table stands at 1 of 0, so this is skipped and the WAN slots come next. At 1
  // of 2, one more local address is tried first.
  if (locals.index < locals.count) {
    window.AppendLine("Try link by next Local IP address.", kOrdinary);
    ++locals.index;
    start_connect();
    return;
  }
  if (g_nInterfaceIndex < g_nInterfaceCount) {
    window.AppendLine("Try link by next connection interface.", kOrdinary);
    ++g_nInterfaceIndex;
    locals.index = 1;
    start_connect();
    return;
  }
  window.AppendLine(kVpnConnectionFailed.en, kFailure);
  window.ShowMessage(texts::Pick(kVpnConnectionFailed, state::g_nLanguage));
  window.EnableActionButtons();
  window.SetCaptions(worker::CAPTIONS_CONNECT);
  window.SetTrayState(worker::TRAY_DISCONNECTED);
  window.Repaint();
}

}  // namespace

void OnVpnResult(int connected, ConnectionWindow& window, const std::filesystem::path& directory,
                 const std::function<void()>& start_connect, bool cancelled) {
  std::error_code ignored;
  std::filesystem::remove(directory / tunnel::kToolFileName, ignored);
  if (connected == 1) {
    // The exchange takes the flag, so a repeated result for the same policy shows nothing more.
    if (tunnel::g_bIpsecApplied.exchange(false)) ShowConnected(window);
    return;
  }
  window.RemovePolicy();
  // The exchange stands first so that the flag is cleared for a cancelled connect too.
  if (tunnel::g_bIpsecApplied.exchange(false) && !cancelled) TryNextAddressOrReport(window, start_connect);
}

}  // namespace vexakey::connection
