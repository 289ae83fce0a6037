// The window's own look as data: the skin's size, the rectangles PaintSkin fills, the
// title buttons' hit areas and pictures, the drag step, the window region and the
// colours of the controls. Pure functions; WindowSkin applies them to the dialog.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <optional>
#include <span>

namespace vexakey::app {

// Bitmap ids and sizes (24 bits per pixel).
inline constexpr int kSkinBitmap = 225;        // 480 × 370, the whole window
inline constexpr int kTitlePlain = 164;        // 480 × 29 each: the title strips
inline constexpr int kTitleHideHover = 165;
inline constexpr int kTitleCloseHover = 166;
inline constexpr int kTitleHidePressed = 179;
inline constexpr int kTitleClosePressed = 180;
inline constexpr int kSkinWidth = 480;
inline constexpr int kSkinHeight = 370;
inline constexpr int kTitleStripHeight = 29;

// The rows at the window's bottom that the window region cuts off.
inline constexpr int kRegionCutRows = 20;

// The six bitmaps, in the order above.
std::span<const int> BitmapIds();
QSize BitmapSize(int id);

// PaintSkin fills these rectangles from bitmap 225, in this order; the help area and
// the body between are left to the help lines and the dialog's own background.
std::span<const QRect> SkinFrameRects();

// Where DrawTitleButtons puts the title picture: (432, 6) to (474, 26).
inline constexpr QRect kTitleButtonsRect{QPoint(432, 6), QPoint(473, 25)};

enum class TitleButton { kNone = 0, kHide = 1, kClose = 2 };
enum class TitleHighlight { kNone = 0, kHover = 1, kPressed = 2 };

// The bitmap of a title picture: a hovered or pressed button, else the plain strip.
int TitleBitmap(TitleButton button, TitleHighlight kind);

enum class TitleArea { kHideButton, kCloseButton, kDragBand, kElsewhere };

// Hide button 428 ≤ x < 450, close button 450 < x ≤ 472, both for 3 ≤ y ≤ 24; the drag
// band is 0 ≤ x ≤ 480, 0 ≤ y ≤ 60 outside them. x = 450 is neither button.
TitleArea HitTest(QPoint client_point);

// One mouse move in the drag band: the window moves by the distance from the last drag
// point while the left button is down; the point becomes the last drag point either way.
struct DragStep {
  std::optional<QPoint> move_by;
  QPoint last_point;
};
DragStep DragMove(QPoint last_point, QPoint screen_point, bool left_button_down);

// The window region for a window of `width` × `height`: a rounded rectangle (0, 0,
// width + 1, height − 20) with 12 × 12 corners joined with the plain rectangle (0, 12,
// width + 1, height − 20): round top corners, square bottom ones, the last 20 rows cut.
QRegion WindowRegion(int width, int height);

// The colours a control is drawn in; nothing for the dialog's own defaults.
struct ControlColours {
  QColor text;
  std::optional<QColor> background;  // none: transparent
};
std::optional<ControlColours> ColoursOfControl(int id);

// The help area's colours: blue lines on light grey.
inline constexpr QColor kHelpText{63, 77, 188};
inline constexpr QColor kHelpBackground{200, 200, 200};

}  // namespace vexakey::app
