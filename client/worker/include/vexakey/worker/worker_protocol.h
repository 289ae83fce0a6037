// The protocol between the worker threads and the main dialog: only the dialog's
// thread touches controls, message boxes, timers, the tray and the token's challenge
// answer, so a worker posts a private message and, where it must, waits until the
// dialog has handled it.
#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "vexakey/state/shared_text.h"

namespace vexakey::worker {

// Private window messages.
enum PrivateMessage : int {
  WM_TRAY_NOTIFY = 0x8000,
  WM_VPN_RESULT = 0x80D3,
  WM_WORKER_REQUEST = 0x80D4,
  WM_TOKEN_CHALLENGE = 0x80D5,
  WM_MENU_REFRESH = 0x80D6,
  WM_EXIT_REQUEST = 0x80D7,
};

// Request codes of WM_WORKER_REQUEST.
enum RequestCode : int {
  REQ_ENABLE_BUTTONS = 1,
  REQ_DISABLE_BUTTONS = 2,
  REQ_DETAIL_LINE = 3,
  REQ_PROGRESS_LINE = 4,
  REQ_MESSAGE_BOX = 5,
  REQ_REPAINT = 6,
  REQ_SET_CAPTIONS = 7,
  REQ_TRAY_STATE = 8,
  REQ_ERASE_KEY = 9,
  REQ_START_ECHO = 10,
  REQ_STOP_TIMERS = 11,
  REQ_CLOSE_RUN_VALUE = 12,
  REQ_READ_FIELDS = 13,
  REQ_PROVISION_PAGE = 14,
};

// REQ_TRAY_STATE's parameter: what the tray icon shows (and the operations of the
// dialog's own UpdateTrayIcon).
enum TrayOperation : int {
  TRAY_ADD = 1,
  TRAY_DELETE = 2,
  TRAY_CONNECTED = 3,
  TRAY_DISCONNECTED = 4,
  TRAY_IDLE = 5,
  TRAY_LINK_FAIL = 6,
};

// REQ_SET_CAPTIONS's parameter: the captions the action (and back) buttons get.
enum CaptionSet : int {
  CAPTIONS_DISCONNECT = 3,  // "Disconnect"
  CAPTIONS_CONNECT = 4,     // "Connect"
  CAPTIONS_EXPORT = 7,      // the group page's "Export" and "Cancel"
};

// A private message as a Qt event posted to the dialog object. `waited` marks a message
// whose worker waits for it: only its handler may release the worker. A plain post
// handled while the worker waits for a later message must not let it go on early.
class DialogMessageEvent final : public QEvent {
 public:
  DialogMessageEvent(int message, std::intptr_t w_param, std::intptr_t l_param, bool waited = false)
      : QEvent(EventType()), message_(message), w_param_(w_param), l_param_(l_param), waited_(waited) {}
  static QEvent::Type EventType();
  int message() const { return message_; }
  std::intptr_t wParam() const { return w_param_; }
  std::intptr_t lParam() const { return l_param_; }
  bool waited() const { return waited_; }

 private:
  int message_;
  std::intptr_t w_param_, l_param_;
  bool waited_;
};

// The texts a worker hands the dialog (see vexakey/state/shared_text.h).
using vexakey::state::SharedText;

// The dialog workers post to; set by each worker at its start.
extern std::atomic<QObject*> g_hDialogWnd;
// Set while a worker waits for the dialog to handle its message.
extern std::atomic<bool> g_bPostPending;
extern SharedText<400> g_szMsgBoxText;
extern SharedText<400> g_szProgressText;
extern SharedText<500> g_szDetailText;

// Worker side: WM_VPN_RESULT and WM_TOKEN_CHALLENGE are posted as themselves with
// wParam = value; anything else is a request code posted as WM_WORKER_REQUEST with
// lParam = value. Blocks, without spinning, until the dialog has handled it.
// Returns whether the post went out.
bool PostToDialog(int what, std::intptr_t value);

// Worker side, no waiting: WM_MENU_REFRESH, WM_EXIT_REQUEST, or a request that
// carries no text.
bool PostWithoutWaiting(int message, std::intptr_t w_param, std::intptr_t l_param);

// Dialog side: the last step of the handlers of a waited message (WM_VPN_RESULT,
// WM_WORKER_REQUEST, WM_TOKEN_CHALLENGE), whatever they did.
void ReleaseWaitingWorker();

// Runs body on a new thread that first takes over the dialog to post to. The dialog
// neither keeps nor joins the thread.
void StartWorker(QObject* dialog, std::function<void()> body);

}  // namespace vexakey::worker