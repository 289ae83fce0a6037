// Key jobs off the dialog's thread. A key job may wait for the key: the chip itself, or
// another program that holds the key in a transaction (up to the transport's time-out).
// It runs on a worker thread, started as the connect worker is, while the dialog's thread
// keeps handling events, so the window repaints and its timers run; keys and clicks wait
// for the job's end, as they would behind a busy window, and then reach what is shown.
// What the job asks of the window (its message boxes, buttons, the end of the client)
// is handed over to the dialog's thread, the job waiting until it is done.
#pragma once

#include <QObject>

#include <functional>

#include "vexakey/app/features/feature_result.h"
#include "vexakey/key/pin_jobs.h"

namespace vexakey::app {

using KeyJob = std::function<FeatureResult(key::KeyJobWindow&)>;

// Runs `job` on a worker thread with a window that hands its calls to `window` on the
// thread of `dialog` (the thread calling this), and returns its result once it ended.
// Events are handled meanwhile in a local event loop.
FeatureResult RunOffDialogThread(QObject* dialog, key::KeyJobWindow& window, const KeyJob& job);

}  // namespace vexakey::app