#include "tray_icons.h"

#include <QPainter>
#include <QPixmap>

#include <map>

#include "tray_model.h"
#include "vexakey/app/skin/shield_picture.h"

namespace vexakey::app {
namespace {

// A shield of `colour` with a white key across it, at `size` pixels.
QPixmap ShieldWithKey(int size, const QColor& colour) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  PaintShieldWithKey(painter, size, colour);
  return pixmap;
}

QIcon DrawShield(const QColor& colour) {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(ShieldWithKey(size, colour));
  return icon;
}

// Drawn once for each colour and kept: the window's icon and the tray's are one picture
// at start-up, and the tray's changes at every connect and disconnect. Icons are made
// on the GUI thread only.
QIcon Shield(const QColor& colour) {
  static std::map<QRgb, QIcon> drawn;
  auto found = drawn.find(colour.rgb());
  if (found == drawn.end()) found = drawn.emplace(colour.rgb(), DrawShield(colour)).first;
  return found->second;
}

}  // namespace

QIcon TrayIcon(int icon_id) {
  return Shield(QColor(icon_id == kTrayIconConnected ? kShieldGreen : kShieldBlue));
}

QIcon WindowIcon() { return Shield(QColor(kShieldBlue)); }

}  // namespace vexakey::app