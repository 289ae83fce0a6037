#include "tray_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

#include "client/app/tray/tray_model.h"

namespace client {
namespace {

// A shield of `colour` with a white key across it, at `size` pixels.
QPixmap ShieldWithKey(int size, const QColor& colour) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 16.0, size / 16.0);
  QPainterPath shield;
  shield.moveTo(8, 0.5);
  shield.lineTo(14.5, 2.5);
  shield.cubicTo(14.5, 9, 12, 13, 8, 15.5);
  shield.cubicTo(4, 13, 1.5, 9, 1.5, 2.5);
  shield.closeSubpath();
  painter.setPen(QPen(colour.darker(150), 0.8));
  painter.setBrush(colour);
  painter.drawPath(shield);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(4, 4.5, 4.5, 4.5));  // the key's bow
  painter.drawRect(QRectF(7.5, 6.1, 4.5, 1.4));   // its shank
  painter.drawRect(QRectF(10.4, 7.3, 1.3, 2));    // its bit
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(5.3, 5.8, 1.9, 1.9));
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
  return Shield(icon_id == kTrayIconConnected ? QColor(40, 150, 70) : QColor(63, 77, 188));
}

QIcon WindowIcon() { return Shield(QColor(63, 77, 188)); }

}  // namespace client
