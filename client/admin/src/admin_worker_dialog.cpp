#include "vexakey/admin/admin_worker_dialog.h"

#include <string>

#include "vexakey/worker/worker_protocol.h"

namespace vexakey::admin {
namespace {

constexpr int kExportCaptions = 7;  // REQ_SET_CAPTIONS: "Export" / "Cancel"

}  // namespace

void PostedAdminWorkerDialog::MessageBox(std::string_view text) {
  g_szMsgBoxText.Set(std::string(text));
  PostToDialog(REQ_MESSAGE_BOX, 0);
}

void PostedAdminWorkerDialog::DisableInputs(InputGroup group) { PostToDialog(REQ_DISABLE_BUTTONS, group); }

void PostedAdminWorkerDialog::ReadFields(InputGroup page) { PostToDialog(REQ_READ_FIELDS, page); }

void PostedAdminWorkerDialog::ProvisionPage(ProvisionStep step) { PostToDialog(REQ_PROVISION_PAGE, step); }

void PostedAdminWorkerDialog::ExportCaptions() { PostToDialog(REQ_SET_CAPTIONS, kExportCaptions); }

void PostedAdminWorkerDialog::EnableInputs(InputGroup group) {
  PostWithoutWaiting(WM_WORKER_REQUEST, REQ_ENABLE_BUTTONS, group);
}

void PostedAdminWorkerDialog::TrayState(int operation) {
  PostWithoutWaiting(WM_WORKER_REQUEST, REQ_TRAY_STATE, operation);
}

}  // namespace vexakey::admin
