#include "vexakey/app/skin/shield_picture.h"

#include <QPainterPath>

namespace vexakey::app {

// Drawn on a 16-unit grid, the size of the smallest tray icon, and scaled.
void PaintShieldWithKey(QPainter& painter, double size, const QColor& colour) {
  painter.save();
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
  painter.restore();
}

}  // namespace vexakey::app
