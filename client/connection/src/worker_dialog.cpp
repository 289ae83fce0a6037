#include "vexakey/connection/worker_dialog.h"

#include <string>

#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {

void PostedWorkerDialog::DetailLine(std::string_view text, int colour) {
  g_szDetailText.Set(std::string(text));
  PostToDialog(REQ_DETAIL_LINE, colour);
}

void PostedWorkerDialog::ProgressLine(std::string_view text, int colour) {
  g_szProgressText.Set(std::string(text));
  PostToDialog(REQ_PROGRESS_LINE, colour);
}

void PostedWorkerDialog::MessageBox() { PostToDialog(REQ_MESSAGE_BOX, 0); }

int PostedWorkerDialog::EraseKey() {
  client::g_nKeyErased = 0;
  PostToDialog(REQ_ERASE_KEY, 0);
  return client::g_nKeyErased;
}

void PostedWorkerDialog::AnswerChallenge() { PostToDialog(WM_TOKEN_CHALLENGE, 0); }

void PostedWorkerDialog::VpnResult(int connected) { PostToDialog(WM_VPN_RESULT, connected); }

void PostedWorkerDialog::Post(int request, std::intptr_t argument) {
  PostWithoutWaiting(WM_WORKER_REQUEST, request, argument);
}

void PostedWorkerDialog::MenuRefresh() { PostWithoutWaiting(WM_MENU_REFRESH, 0, 0); }

void PostedWorkerDialog::ExitRequest() { PostWithoutWaiting(WM_EXIT_REQUEST, 0, 0); }

}  // namespace vexakey::connection
