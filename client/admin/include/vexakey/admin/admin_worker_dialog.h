// What the administrator edition's workers ask of the main dialog. The worker never
// touches a window: requests that read or change the pages wait until the dialog has
// handled them; enabling the inputs again and the tray state are posted.
#pragma once

#include <string_view>

namespace vexakey::admin {

// The inputs requests 1 and 2 switch besides the buttons 1025 and 1026.
enum InputGroup : int { kButtonsOnly = 0, kLoginPage = 1, kGroupPage = 2 };

// Steps of request 14.
enum ProvisionStep : int { kShowGroupPage = 1, kVerifyPinAgain = 2, kAskExportAnother = 3 };

class AdminWorkerDialog {
 public:
  virtual ~AdminWorkerDialog() = default;
  // Waited: the text in a message box with an OK button (REQ_MESSAGE_BOX).
  virtual void MessageBox(std::string_view text) = 0;
  // Waited: REQ_DISABLE_BUTTONS with the group.
  virtual void DisableInputs(InputGroup group) = 0;
  // Waited: REQ_READ_FIELDS; the page's values go into the session.
  virtual void ReadFields(InputGroup page) = 0;
  // Waited: REQ_PROVISION_PAGE.
  virtual void ProvisionPage(ProvisionStep step) = 0;
  // Waited: the group page's captions "Export" and "Cancel" (CAPTIONS_EXPORT).
  virtual void ExportCaptions() = 0;
  // Posted: REQ_ENABLE_BUTTONS with the group.
  virtual void EnableInputs(InputGroup group) = 0;
  // Posted: REQ_TRAY_STATE.
  virtual void TrayState(int operation) = 0;
};

// The dialog reached through the worker protocol (g_hDialogWnd).
class PostedAdminWorkerDialog final : public AdminWorkerDialog {
 public:
  void MessageBox(std::string_view text) override;
  void DisableInputs(InputGroup group) override;
  void ReadFields(InputGroup page) override;
  void ProvisionPage(ProvisionStep step) override;
  void ExportCaptions() override;
  void EnableInputs(InputGroup group) override;
  void TrayState(int operation) override;
};

}  // namespace vexakey::admin
