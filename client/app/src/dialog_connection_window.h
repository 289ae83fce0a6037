// The main dialog as the connection sees it on the dialog's thread.
#pragma once

#include "vexakey/connection/connection_window.h"

namespace vexakey::app {

class CVPNClientDlg;

class DialogConnectionWindow final : public connection::ConnectionWindow {
 public:
  explicit DialogConnectionWindow(CVPNClientDlg& dialog) : dialog_(dialog) {}
  void AppendLine(std::string_view text, int colour) override;
  void ShowMessage(std::string_view text) override;
  void EnableActionButtons() override;
  void SetCaptions(int which) override;
  void SetTrayState(int operation) override;
  void Repaint() override;
  void RemovePolicy() override;
  void StartWorker(std::function<void()> body) override;
  void StartPollTimer() override;
  void StopPollTimer() override;
  void StopEchoTimers() override;
  void RunOnDialogThread(std::function<void()> work) override;
  void RunLater(int delay_ms, std::function<void()> work) override;

 private:
  // Borrowed, not owned: the dialog must outlive this object.
  CVPNClientDlg& dialog_;
};

}  // namespace vexakey::app