// The title bar's close button (the skin draws it and reports its release).
#include "client/app/vpn_client_dlg.h"
#include "client/state/program_state.h"
#include "client/texts/captions.h"
#include "client/texts/messages.h"

namespace client {

void CVPNClientDlg::OnTitleClose() {
  const bool connected = texts::InAnyLanguage(texts::kDisconnectCaption, ControlText(1025));
  if (connected && !AskYesNo(texts::Pick(texts::kConfirmDisconnect, g_nLanguage))) return;
  ExitClient();
}

}  // namespace client
