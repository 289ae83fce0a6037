// The title bar's close button (the skin draws it and reports its release).
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/messages.h"

namespace vexakey::app {

void CVPNClientDlg::OnTitleClose() {
  if (ending_) return;
  if (!Connected()) {
    ExitClient();
    return;
  }
  if (AskYesNo(texts::Pick(texts::kConfirmDisconnect, state::g_nLanguage))) DisconnectThenExit();
}

}  // namespace vexakey::app