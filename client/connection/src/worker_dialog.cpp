/*
 * Passes a worker's lines, questions and requests to the dialog as messages. Texts and answers
 * travel in shared variables beside the message, while requests sent through PostWithoutWaiting
 * let the worker go on at once.
 */
#include "vexakey/connection/worker_dialog.h"

#include <string>

#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {

void PostedWorkerDialog::DetailLine(std::string_view text, int colour) {
  // Set before the message goes out, because the message itself carries only the colour.
  worker::g_szDetailText.Set(std::string(text));
  worker::PostToDialog(worker::REQ_DETAIL_LINE, colour);
}

void PostedWorkerDialog::ProgressLine(std::string_view text, int colour) {
  worker::g_szProgressText.Set(std::string(text));
  worker::PostToDialog(worker::REQ_PROGRESS_LINE, colour);
}

void PostedWorkerDialog::MessageBox() { worker::PostToDialog(worker::REQ_MESSAGE_BOX, 0); }

int PostedWorkerDialog::EraseKey() {
  // Zeroed first so that an earlier erase is not taken for this one; the result stays 0 unless the
  // dialog's handling changes it.
  key::g_nKeyErased = 0;
  worker::PostToDialog(worker::REQ_ERASE_KEY, 0);
  return key::g_nKeyErased;
}

void PostedWorkerDialog::AnswerChallenge() { worker::PostToDialog(worker::WM_TOKEN_CHALLENGE, 0); }

void PostedWorkerDialog::VpnResult(int connected) { worker::PostToDialog(worker::WM_VPN_RESULT, connected); }

void PostedWorkerDialog::Post(int request, std::intptr_t argument) {
  worker::PostWithoutWaiting(worker::WM_WORKER_REQUEST, request, argument);
}

void PostedWorkerDialog::MenuRefresh() { worker::PostWithoutWaiting(worker::WM_MENU_REFRESH, 0, 0); }

void PostedWorkerDialog::ExitRequest() { worker::PostWithoutWaiting(worker::WM_EXIT_REQUEST, 0, 0); }

}  // namespace vexakey::connection
