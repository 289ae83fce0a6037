// The tray icon and what the auto-connect setting keeps: the PIN for the next start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vexakey/app/features/feature_result.h"

class QWidget;

namespace vexakey::app {

struct MenuState;

// What the tray asks of the dialog: the state its menu follows and the commands of the
// menu. Lives as long as the dialog.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  virtual QWidget* TrayOwner() = 0;  // the window menus and the tray belong to
  virtual MenuState TrayMenuState() = 0;
  virtual void RunMenuCommand(int command_id) = 0;  // an id of tray menu 195 or window menu 184
};

class TrayFeatures {
 public:
  virtual ~TrayFeatures() = default;
  // The dialog hands itself over before the first call.
  virtual void AttachHost(TrayHost& host) = 0;
  // False where the desktop has no tray at all: the window must then never hide.
  virtual bool TrayExists() = 0;
  virtual FeatureResult UpdateTrayIcon(int operation) = 0;
  virtual FeatureResult OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) = 0;
  virtual FeatureResult KeepAutoConnectPin(const std::string& pin) = 0;
  virtual FeatureResult ForgetAutoConnectPin() = 0;
  // The PIN kept for auto connect into *pin; kFailure when none is kept.
  virtual FeatureResult StoredAutoConnectPin(std::string* pin) = 0;
};

}  // namespace vexakey::app
namespace vexakey::app {

class SystemTray;

// The tray of this desktop: the icon with its states and balloons, menu 195, and the PIN
// kept for auto connect, sealed for the current user.
class ClientTray final : public TrayFeatures {
 public:
  ClientTray();
  ~ClientTray() override;
  void AttachHost(TrayHost& host) override;
  bool TrayExists() override;
  FeatureResult UpdateTrayIcon(int operation) override;
  FeatureResult OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) override;
  FeatureResult KeepAutoConnectPin(const std::string& pin) override;
  FeatureResult ForgetAutoConnectPin() override;
  FeatureResult StoredAutoConnectPin(std::string* pin) override;

 private:
  std::unique_ptr<SystemTray> tray_;
};

}  // namespace vexakey::app