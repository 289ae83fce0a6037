// The icon in the desktop's tray (StatusNotifierItem where the desktop has it, XEmbed
// elsewhere: Qt chooses) with its menu, built afresh from the dialog's state each time it
// opens.
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>
#include <vector>

#include "tray_model.h"
#include "vexakey/app/features/tray_features.h"

namespace vexakey::app {

// Fills `menu` with `items`; choosing one runs `host`'s command for its id.
void FillMenu(QMenu& menu, const std::vector<MenuItem>& items, TrayHost& host);

class SystemTray final : public QObject {
 public:
  void Attach(TrayHost& host) { host_ = &host; }
  static bool Exists() { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void Apply(const TrayUpdate& update);
  // wParam 1 with a right button press opens the menu at the cursor; with a left double
  // click the window comes back.
  void Notify(std::intptr_t w_param, std::intptr_t l_param);

 private:
  void Create();
  void PrepareMenu();
  void OnActivated(QSystemTrayIcon::ActivationReason reason);

  TrayHost* host_ = nullptr;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace vexakey::app