// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl-C) become a call on the
// dialog's thread, so the client ends the way its Exit does, tunnel removed, instead of
// dying with the tunnel up. The handler only writes the signal's number into a pipe; a
// socket notifier reads it in the event loop.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vexakey::app {

class EndSignals final : public QObject {
 public:
  // `on_signal` runs on the thread that made the object, once for each signal that came.
  explicit EndSignals(std::function<void(int signal)> on_signal);
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  void Drain();

  std::function<void(int)> on_signal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vexakey::app