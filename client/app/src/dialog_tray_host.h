// The main dialog as the tray, the menus and the start-with-login settings see it.
#pragma once

#include "tray/tray_model.h"
#include "vexakey/app/features/tray_features.h"
#include "vexakey/startup/startup_settings.h"

namespace vexakey::app {

class CVPNClientDlg;

class DialogTrayHost final : public TrayHost, public startup::StartupSettingsHost {
 public:
  explicit DialogTrayHost(CVPNClientDlg& dialog) : dialog_(dialog) {}
  QWidget* TrayOwner() override;
  MenuState TrayMenuState() override;
  void RunMenuCommand(int command_id) override;

  // Check box 1094 clicked.
  void OnChkAutoConnect();

  // StartupSettingsHost
  bool AskYesNo(std::string_view text) override;
  void ShowNotice(std::string_view text) override;
  int Language() const override;
  bool AutoConnectTicked() const override;
  void SetAutoConnectTicked(bool ticked) override;
  bool AutoRun() const override;
  void SetAutoRun(bool on) override;
  std::string ProgramPath() const override;

 private:
  startup::StartupEdition Edition() const;

  CVPNClientDlg& dialog_;
};

}  // namespace vexakey::app