/*
 * Carries worker messages to the dialog through Qt's event queue. StartWorker stores the target,
 * then PostToDialog raises g_bPostPending, posts and sleeps on the flag until ReleaseWaitingWorker
 * clears it. With no dialog stored, nothing is posted and nobody waits.
 */
#include "vexakey/worker/worker_protocol.h"

#include <QCoreApplication>

#include <thread>

namespace vexakey::worker {

std::atomic<QObject*> g_hDialogWnd{nullptr};
std::atomic<bool> g_bPostPending{false};
SharedText<400> g_szMsgBoxText;
SharedText<400> g_szProgressText;
SharedText<500> g_szDetailText;

QEvent::Type DialogMessageEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

namespace {

bool Post(int message, std::intptr_t w_param, std::intptr_t l_param, bool waited) {
  QObject* dialog = g_hDialogWnd.load();
  if (!dialog) return false;
  // Qt's queue owns the event from here and deletes it after delivery.
  QCoreApplication::postEvent(dialog, new DialogMessageEvent(message, w_param, l_param, waited));
  return true;
}

}  // namespace

bool PostWithoutWaiting(int message, std::intptr_t w_param, std::intptr_t l_param) {
  return Post(message, w_param, l_param, false);
}

bool PostToDialog(int what, std::intptr_t value) {
  // Raised before the post because the dialog may handle the event at once; raising it afterwards
  // would overwrite that release and leave the worker asleep.
  g_bPostPending.store(true);
  const bool direct = what == WM_VPN_RESULT || what == WM_TOKEN_CHALLENGE;
  const bool posted = direct ? Post(what, value, 0, true) : Post(WM_WORKER_REQUEST, what, value, true);
  if (!posted) {
    g_bPostPending.store(false);
    return false;
  }
  g_bPostPending.wait(true);
  return true;
}

void ReleaseWaitingWorker() {
  g_bPostPending.store(false);
  g_bPostPending.notify_all();
}

void StartWorker(QObject* dialog, std::function<void()> body) {
  std::thread([dialog, body = std::move(body)] {
    g_hDialogWnd.store(dialog);
    body();
  }).detach();
}

}  // namespace vexakey::worker
