/*
 * Turns each call of a worker into a request code with one argument for the main dialog. Requests
 * the worker depends on go through PostToDialog; enabling inputs and the tray state go through
 * PostWithoutWaiting, so the worker continues at once.
 */
#include "vexakey/admin/admin_worker_dialog.h"

#include <string>

#include "vexakey/worker/worker_protocol.h"

namespace vexakey::admin {

void PostedAdminWorkerDialog::MessageBox(std::string_view text) {
  // The request carries only numbers, so the text must be in the shared variable before it is
  // posted.
  worker::g_szMsgBoxText.Set(std::string(text));
  worker::PostToDialog(worker::REQ_MESSAGE_BOX, 0);
}

void PostedAdminWorkerDialog::DisableInputs(InputGroup group) {
  worker::PostToDialog(worker::REQ_DISABLE_BUTTONS, group);
}

void PostedAdminWorkerDialog::ReadFields(InputGroup page) { worker::PostToDialog(worker::REQ_READ_FIELDS, page); }

void PostedAdminWorkerDialog::ProvisionPage(ProvisionStep step) {
  worker::PostToDialog(worker::REQ_PROVISION_PAGE, step);
}

void PostedAdminWorkerDialog::ExportCaptions() {
  worker::PostToDialog(worker::REQ_SET_CAPTIONS, worker::CAPTIONS_EXPORT);
}

void PostedAdminWorkerDialog::EnableInputs(InputGroup group) {
  worker::PostWithoutWaiting(worker::WM_WORKER_REQUEST, worker::REQ_ENABLE_BUTTONS, group);
}

void PostedAdminWorkerDialog::TrayState(int operation) {
  worker::PostWithoutWaiting(worker::WM_WORKER_REQUEST, worker::REQ_TRAY_STATE, operation);
}

}  // namespace vexakey::admin
