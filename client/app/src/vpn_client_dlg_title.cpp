// The title bar's close button (the skin draws it and reports its release).
#include "client/app/vpn_client_dlg.h"
#include "client/state/program_state.h"
#include "client/texts/captions.h"
#include "client/texts/messages.h"

namespace client {

void CVPNClientDlg::OnTitleClose() {
  if (ending_) return;
  if (!Connected()) {
    ExitClient();
    return;
  }
  if (AskYesNo(texts::Pick(texts::kConfirmDisconnect, g_nLanguage))) DisconnectThenExit();
}

}  // namespace client
