// The connection: the connect and disconnect workers, their result and the echo.
#pragma once

#include <cstdint>

#include "client/app/features/feature_result.h"

namespace client {

class ConnectionFeatures {
 public:
  virtual ~ConnectionFeatures() = default;
  virtual FeatureResult ConnectWorker() = 0;     // starts it
  virtual FeatureResult DisconnectWorker() = 0;  // starts it
  virtual FeatureResult OnVpnResult(std::intptr_t connected) = 0;
  virtual FeatureResult OnEchoTimer(int timer_id) = 0;
};

class NotYetAvailableConnection final : public ConnectionFeatures, NotYetAvailable {
 public:
  using NotYetAvailable::NotYetAvailable;
  FeatureResult ConnectWorker() override;
  FeatureResult DisconnectWorker() override;
  FeatureResult OnVpnResult(std::intptr_t connected) override;
  FeatureResult OnEchoTimer(int timer_id) override;
};

}  // namespace client
