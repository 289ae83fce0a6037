// The connection: the connect and disconnect workers, their result and the echo.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "vexakey/app/features/feature_result.h"

namespace vexakey::connection {
class ConnectionWindow;
}

namespace vexakey::app {

using vexakey::connection::ConnectionWindow;

class ConnectionFeatures {
 public:
  virtual ~ConnectionFeatures() = default;
  // The action button: the retry state reset, then the worker started.
  virtual FeatureResult ConnectWorker(ConnectionWindow& window) = 0;
  virtual FeatureResult DisconnectWorker(ConnectionWindow& window) = 0;
  // The action button while a connect runs: it stops at its next step and ends saying so,
  // the getweb it waits for ended at once and a tunnel it installed taken away.
  virtual FeatureResult CancelConnect(ConnectionWindow& window) = 0;
  // The disconnect of a client that is ending: one brief try of each request; `finished`
  // runs on the dialog's thread when it is done. Without a connection of this system,
  // `finished` runs at once.
  virtual FeatureResult DisconnectBeforeEnd(ConnectionWindow& window, std::function<void()> finished) {
    (void)window;
    finished();
    return FeatureResult::kNotAvailable;
  }
  virtual FeatureResult OnVpnResult(ConnectionWindow& window, std::intptr_t connected) = 0;
  virtual FeatureResult OnEchoTimer(ConnectionWindow& window, int timer_id) = 0;
  // The dialog stopped the echo timers.
  virtual void EchoTimersStopped() = 0;
};

// The connection of this system: getweb from the working folder, the system's adapters
// and programs, the profile read from the key.
class ClientConnection final : public ConnectionFeatures {
 public:
  ClientConnection();
  ~ClientConnection() override;
  FeatureResult ConnectWorker(ConnectionWindow& window) override;
  FeatureResult DisconnectWorker(ConnectionWindow& window) override;
  FeatureResult CancelConnect(ConnectionWindow& window) override;
  FeatureResult DisconnectBeforeEnd(ConnectionWindow& window, std::function<void()> finished) override;
  FeatureResult OnVpnResult(ConnectionWindow& window, std::intptr_t connected) override;
  FeatureResult OnEchoTimer(ConnectionWindow& window, int timer_id) override;
  void EchoTimersStopped() override;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace vexakey::app