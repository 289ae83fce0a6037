// The program's picture: a shield with a white key across it. The window icon, the tray
// icons and the icon the desktop's menus show are all this one drawing.
#pragma once

#include <QColor>
#include <QPainter>

namespace vexakey::app {

// The shield's colour while not connected, and once connected.
inline constexpr QRgb kShieldBlue = qRgb(63, 77, 188);
inline constexpr QRgb kShieldGreen = qRgb(40, 150, 70);

// Paints the shield of `colour` into the square (0, 0)-(size, size) of `painter`, whose
// device may be a pixmap, an image or an SVG generator.
void PaintShieldWithKey(QPainter& painter, double size, const QColor& colour);

}  // namespace vexakey::app
