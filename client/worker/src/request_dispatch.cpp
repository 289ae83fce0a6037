/*
 * Finds a request code in a constant table and makes the matching call on the dialog's handler.
 * HandleWorkerRequest sets up the release before it searches, so a found code, an unknown one and
 * a throwing action all pass through it. The release runs as the function leaves, so a waiting
 * worker resumes only once the action has ended.
 */
#include "vexakey/worker/request_dispatch.h"

#include <iterator>

#include "vexakey/worker/worker_protocol.h"

namespace vexakey::worker {

namespace {

using Action = void (WorkerRequestHandler::*)(std::intptr_t);
using PlainAction = void (WorkerRequestHandler::*)();

// Each row sets exactly one of the two pointers. The caller tests only with_argument, so a row
// with both null would call through a null pointer.
struct Entry {
  RequestCode code;
  Action with_argument;
  PlainAction without_argument;
};

constexpr Entry kRequests[] = {
    {REQ_ENABLE_BUTTONS, &WorkerRequestHandler::EnableButtons, nullptr},
    {REQ_DISABLE_BUTTONS, &WorkerRequestHandler::DisableButtons, nullptr},
    {REQ_DETAIL_LINE, &WorkerRequestHandler::AddDetailLine, nullptr},
    {REQ_PROGRESS_LINE, &WorkerRequestHandler::AddProgressLine, nullptr},
    {REQ_MESSAGE_BOX, nullptr, &WorkerRequestHandler::ShowMessageBox},
    {REQ_REPAINT, nullptr, &WorkerRequestHandler::Repaint},
    {REQ_SET_CAPTIONS, &WorkerRequestHandler::SetCaptions, nullptr},
    {REQ_TRAY_STATE, &WorkerRequestHandler::SetTrayState, nullptr},
    {REQ_ERASE_KEY, nullptr, &WorkerRequestHandler::EraseKey},
    {REQ_START_ECHO, nullptr, &WorkerRequestHandler::StartEcho},
    {REQ_STOP_TIMERS, nullptr, &WorkerRequestHandler::StopTimers},
    {REQ_CLOSE_RUN_VALUE, &WorkerRequestHandler::SetCloseRunValue, nullptr},
    {REQ_READ_FIELDS, &WorkerRequestHandler::ReadFields, nullptr},
    {REQ_PROVISION_PAGE, &WorkerRequestHandler::ProvisionPage, nullptr},
};

// Releases the waiting worker when the handler is done, even if an action throws.
struct ReleaseAtEnd {
  bool waited;
  ~ReleaseAtEnd() {
    if (waited) ReleaseWaitingWorker();
  }
};

}  // namespace

void HandleWorkerRequest(WorkerRequestHandler& handler, std::intptr_t code, std::intptr_t argument,
                         bool waited) {
  ReleaseAtEnd release{waited};
  for (const Entry& entry : kRequests) {
    if (entry.code != code) continue;
    // Code 7 with argument 4 calls SetCaptions(4); code 6 calls Repaint() and drops the argument.
    if (entry.with_argument) {
      (handler.*entry.with_argument)(argument);
    } else {
      (handler.*entry.without_argument)();
    }
    return;
  }
}

}  // namespace vexakey::worker
