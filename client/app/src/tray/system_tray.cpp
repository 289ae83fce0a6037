#include "system_tray.h"

#include <QAction>
#include <QCursor>

#include "tray_icons.h"
#include "vexakey/texts/tray_texts.h"

namespace vexakey::app {
namespace {

// The Windows notification codes the dialog's tray handler takes.
constexpr std::intptr_t kTrayIconId = 1;
constexpr std::intptr_t kRightButtonDown = 0x0204;
constexpr std::intptr_t kLeftButtonDoubleClick = 0x0203;

}  // namespace

void FillMenu(QMenu& menu, const std::vector<MenuItem>& items, TrayHost& host) {
  menu.clear();
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(item.text));
    action->setEnabled(item.enabled);
    // An item is checkable only while it is ticked. Qt's own toggle on a click does not matter,
    // because the menu is refilled before it opens again.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    // The id is copied because the item list may be a temporary that is gone when the action
    // fires.
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, &menu, [&host, id] { host.RunMenuCommand(id); });
  }
}

void SystemTray::Create() {
  icon_ = std::make_unique<QSystemTrayIcon>();
  menu_ = std::make_unique<QMenu>();
  connect(menu_.get(), &QMenu::aboutToShow, this, &SystemTray::PrepareMenu);
  icon_->setContextMenu(menu_.get());
  connect(icon_.get(), &QSystemTrayIcon::activated, this, &SystemTray::OnActivated);
}

void SystemTray::Apply(const TrayUpdate& update) {
  switch (update.change) {
    case TrayChange::kNone:
      return;
    case TrayChange::kDelete:
      // The icon goes before the menu: setContextMenu takes no ownership, so the icon still points
      // at the menu until it is destroyed.
      icon_.reset();
      menu_.reset();
      return;
    case TrayChange::kAdd:
      // A repeated add keeps the existing icon and only refreshes its picture and tip.
      if (!icon_) Create();
      break;
    case TrayChange::kModify:
      if (!icon_) return;  // nothing to modify before the add
      break;
  }
  icon_->setIcon(TrayIcon(update.icon));
  icon_->setToolTip(QString::fromStdString(update.tip));
  icon_->show();
  if (update.balloon) {
    icon_->showMessage(QString::fromUtf8(texts::kBalloonTitle.data(), texts::kBalloonTitle.size()),
                       QString::fromStdString(*update.balloon), QSystemTrayIcon::Information);
  }
}

void SystemTray::PrepareMenu() {
  if (host_ && menu_) FillMenu(*menu_, TrayMenu(host_->TrayMenuState()), *host_);
}

void SystemTray::Notify(std::intptr_t w_param, std::intptr_t l_param) {
  if (w_param != kTrayIconId || !host_) return;
  if (l_param == kRightButtonDown) {
    QWidget* owner = host_->TrayOwner();
    if (owner) owner->activateWindow();
    QMenu menu(owner);
    FillMenu(menu, TrayMenu(host_->TrayMenuState()), *host_);
    const QPoint at = QCursor::pos() - QPoint(menu.sizeHint().width() / 2, 0);  // centred on the cursor
    menu.exec(at);
  } else if (l_param == kLeftButtonDoubleClick) {
    // CommandOf matches the ids of all languages, so the first one stands for Open whichever
    // language is shown.
    host_->RunMenuCommand(texts::TrayItemTextOf(texts::TrayItem::kOpen).id[0]);
  }
}

void SystemTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  // The context menu opens by itself; a double click brings the window back.
  if (reason == QSystemTrayIcon::DoubleClick) Notify(kTrayIconId, kLeftButtonDoubleClick);
}

}  // namespace vexakey::app