// The main dialog as the tray and the menus see it.
#pragma once

#include "client/app/features/tray_features.h"
#include "client/app/tray/tray_model.h"

namespace client {

class CVPNClientDlg;

class DialogTrayHost final : public TrayHost {
 public:
  explicit DialogTrayHost(CVPNClientDlg& dialog) : dialog_(dialog) {}
  QWidget* TrayOwner() override;
  MenuState TrayMenuState() override;
  void RunMenuCommand(int command_id) override;

 private:
  CVPNClientDlg& dialog_;
};

}  // namespace client
