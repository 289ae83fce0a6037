// The tray icon and what the auto-connect setting keeps: the PIN for the next start.
#pragma once

#include <cstdint>
#include <string>

#include "client/app/features/feature_result.h"

namespace client {

// UpdateTrayIcon operations.
enum TrayOperation : int {
  TRAY_ADD = 1,
  TRAY_DELETE = 2,
  TRAY_CONNECTED = 3,
  TRAY_DISCONNECTED = 4,
  TRAY_IDLE = 5,
  TRAY_LINK_FAIL = 6,
};

class TrayFeatures {
 public:
  virtual ~TrayFeatures() = default;
  virtual FeatureResult UpdateTrayIcon(int operation) = 0;
  virtual FeatureResult OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) = 0;
  virtual FeatureResult KeepAutoConnectPin(const std::string& pin) = 0;
  virtual FeatureResult ForgetAutoConnectPin() = 0;
  // The PIN kept for auto connect into *pin; kFailure when none is kept.
  virtual FeatureResult StoredAutoConnectPin(std::string* pin) = 0;
};

class NotYetAvailableTray final : public TrayFeatures, NotYetAvailable {
 public:
  using NotYetAvailable::NotYetAvailable;
  FeatureResult UpdateTrayIcon(int operation) override;
  FeatureResult OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) override;
  FeatureResult KeepAutoConnectPin(const std::string& pin) override;
  FeatureResult ForgetAutoConnectPin() override;
  FeatureResult StoredAutoConnectPin(std::string* pin) override;
};

}  // namespace client
