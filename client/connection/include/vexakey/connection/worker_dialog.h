// What the connect and disconnect workers ask of the main dialog. The requests that
// carry a text or an answer wait until the dialog has handled them; the plain ones are
// posted and the worker goes on.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexakey::connection {

// Colours of message list lines.
inline constexpr int kOrdinary = 0;
inline constexpr int kSuccess = 1;
inline constexpr int kFailure = 2;

class WorkerDialog {
 public:
  virtual ~WorkerDialog() = default;
  // Waited: a line of the message list (REQ_DETAIL_LINE, REQ_PROGRESS_LINE).
  virtual void DetailLine(std::string_view text, int colour) = 0;
  virtual void ProgressLine(std::string_view text, int colour) = 0;
  // Waited: g_szMsgBoxText in a message box (REQ_MESSAGE_BOX).
  virtual void MessageBox() = 0;
  // Waited: the token erases the key (REQ_ERASE_KEY); 1 erased, 0 not.
  virtual int EraseKey() = 0;
  // Waited: the token answers g_szChallenge into g_szResponse (WM_TOKEN_CHALLENGE).
  virtual void AnswerChallenge() = 0;
  // Waited: the connect's outcome, 1 connected or 0 failed (WM_VPN_RESULT).
  virtual void VpnResult(int connected) = 0;
  // Plain: a request code with its argument (buttons, repaint, captions, tray, echo).
  virtual void Post(int request, std::intptr_t argument = 0) = 0;
  // Plain: WM_MENU_REFRESH, WM_EXIT_REQUEST.
  virtual void MenuRefresh() = 0;
  virtual void ExitRequest() = 0;
};

// The dialog reached through the worker protocol (g_hDialogWnd).
class PostedWorkerDialog final : public WorkerDialog {
 public:
  void DetailLine(std::string_view text, int colour) override;
  void ProgressLine(std::string_view text, int colour) override;
  void MessageBox() override;
  int EraseKey() override;
  void AnswerChallenge() override;
  void VpnResult(int connected) override;
  void Post(int request, std::intptr_t argument) override;
  void MenuRefresh() override;
  void ExitRequest() override;
};

}  // namespace vexakey::connection
