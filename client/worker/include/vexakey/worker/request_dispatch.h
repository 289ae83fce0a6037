// The dialog's side of WM_WORKER_REQUEST: one table from request code to the dialog's
// action. Codes outside the table do nothing; the waiting worker is released either way.
#pragma once

#include <cstdint>

namespace vexakey::worker {

// What the dialog does for a worker; one operation per request code.
class WorkerRequestHandler {
 public:
  virtual ~WorkerRequestHandler() = default;
  virtual void EnableButtons(std::intptr_t group) = 0;
  virtual void DisableButtons(std::intptr_t group) = 0;
  virtual void AddDetailLine(std::intptr_t colour) = 0;
  virtual void AddProgressLine(std::intptr_t colour) = 0;
  virtual void ShowMessageBox() = 0;
  virtual void Repaint() = 0;
  virtual void SetCaptions(std::intptr_t which) = 0;
  virtual void SetTrayState(std::intptr_t operation) = 0;
  virtual void EraseKey() = 0;
  virtual void StartEcho() = 0;
  virtual void StopTimers() = 0;
  virtual void SetCloseRunValue(std::intptr_t which) = 0;
  virtual void ReadFields(std::intptr_t which) = 0;
  virtual void ProvisionPage(std::intptr_t step) = 0;
};

// Runs the action for the code (nothing for an unknown code), then, for a request the
// worker waits for, releases it.
void HandleWorkerRequest(WorkerRequestHandler& handler, std::intptr_t code, std::intptr_t argument,
                         bool waited = true);

}  // namespace vexakey::worker