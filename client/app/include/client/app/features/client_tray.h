// The tray part of the client: the PIN kept for auto connect is in place; the icon and
// its notifications answer "not available yet" until they arrive.
#pragma once

#include <cstdint>
#include <string>

#include "client/app/features/tray_features.h"

namespace client {

class ClientTray final : public TrayFeatures, NotYetAvailable {
 public:
  using NotYetAvailable::NotYetAvailable;
  FeatureResult UpdateTrayIcon(int operation) override;
  FeatureResult OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) override;
  // Sealed for the current user in the registry (client/startup/auto_connect_pin.h).
  FeatureResult KeepAutoConnectPin(const std::string& pin) override;
  FeatureResult ForgetAutoConnectPin() override;
  FeatureResult StoredAutoConnectPin(std::string* pin) override;
};

}  // namespace client
