#include "skin_layout.h"

#include <array>

namespace vexakey::app {
namespace {

constexpr std::array<int, 6> kBitmapIds = {kSkinBitmap,       kTitlePlain,       kTitleHideHover,
                                           kTitleCloseHover, kTitleHidePressed, kTitleClosePressed};

// (left, top, right, bottom) with right and bottom outside, as the window system counts.
constexpr QRect Ltrb(int left, int top, int right, int bottom) {
  // QRect takes its second corner as inside, hence the minus one: Ltrb(0, 0, 17, 370) covers
  // columns 0 to 16 and is 17 wide.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The frame, the title band, the band between the help area and the buttons, and the
// bottom band around the two main buttons.
constexpr std::array<QRect, 11> kFrameRects = {
    Ltrb(0, 0, 480, 63),     Ltrb(0, 0, 210, 93),     Ltrb(348, 0, 480, 93),  Ltrb(0, 83, 480, 93),
    Ltrb(0, 0, 17, 370),     Ltrb(465, 0, 480, 370),  Ltrb(0, 318, 480, 336), Ltrb(0, 318, 120, 370),
    Ltrb(195, 318, 284, 370), Ltrb(359, 318, 480, 370), Ltrb(0, 357, 480, 370),
};

constexpr int kButtonTop = 3;
constexpr int kButtonBottom = 24;  // inclusive
constexpr int kHideLeft = 428;
constexpr int kButtonsSplit = 450;  // belongs to neither button
constexpr int kCloseRight = 472;   // inclusive
constexpr int kDragBandRight = 480;
constexpr int kDragBandBottom = 60;
constexpr int kCornerEllipse = 12;

const QColor kBlack(0, 0, 0);
const QColor kVersionBackground(139, 194, 23);

bool Between(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

std::span<const int> BitmapIds() { return kBitmapIds; }

QSize BitmapSize(int id) {
  return id == kSkinBitmap ? QSize(kSkinWidth, kSkinHeight) : QSize(kSkinWidth, kTitleStripHeight);
}

std::span<const QRect> SkinFrameRects() { return kFrameRects; }

// The plain strip serves every other pair, such as kHover with kNone.
int TitleBitmap(TitleButton button, TitleHighlight kind) {
  if (kind == TitleHighlight::kHover && button == TitleButton::kHide) return kTitleHideHover;
  if (kind == TitleHighlight::kHover && button == TitleButton::kClose) return kTitleCloseHover;
  if (kind == TitleHighlight::kPressed && button == TitleButton::kHide) return kTitleHidePressed;
  if (kind == TitleHighlight::kPressed && button == TitleButton::kClose) return kTitleClosePressed;
  return kTitlePlain;
}

// The buttons are tested first because the drag band lies under them too. In row 10, column 449 is
// the hide button, 451 the close button, and 450 falls through to the drag band.
TitleArea HitTest(QPoint p) {
  const bool button_rows = Between(p.y(), kButtonTop, kButtonBottom);
  if (button_rows && p.x() >= kHideLeft && p.x() < kButtonsSplit) return TitleArea::kHideButton;
  if (button_rows && p.x() > kButtonsSplit && p.x() <= kCloseRight) return TitleArea::kCloseButton;
  if (Between(p.x(), 0, kDragBandRight) && Between(p.y(), 0, kDragBandBottom)) return TitleArea::kDragBand;
  return TitleArea::kElsewhere;
}

// The new last point is handed back with the button up as well, so the next drag starts from where
// the pointer is. From (100, 100) to (103, 98) with the button down gives a move of (3, -2); with
// it up there is no move.
DragStep DragMove(QPoint last_point, QPoint screen_point, bool left_button_down) {
  DragStep step{std::nullopt, screen_point};
  if (left_button_down) step.move_by = screen_point - last_point;
  return step;
}

// Rounds the two top corners; the bottom ones stay square. At width 480 the strip above the body
// covers columns 6 to 474 of rows 0 to 11, and a 12-pixel circle at either end fills in the
// corner.
QRegion WindowRegion(int width, int height) {
  const int right = width + 1;  // outside, as the window system counts
  const int bottom = height - kRegionCutRows;
  const int radius = kCornerEllipse / 2;
  QRegion region(Ltrb(0, kCornerEllipse, right, bottom));  // the square-cornered body
  region += QRegion(Ltrb(radius, 0, right - radius, kCornerEllipse));
  region += QRegion(0, 0, kCornerEllipse, kCornerEllipse, QRegion::Ellipse);
  region += QRegion(right - kCornerEllipse, 0, kCornerEllipse, kCornerEllipse, QRegion::Ellipse);
  return region;
}

std::optional<ControlColours> ColoursOfControl(int id) {
  if (Between(id, 1040, 1049)) return ControlColours{kBlack, std::nullopt};
  if (Between(id, 1106, 1110)) return ControlColours{kHelpText, kHelpBackground};
  // The marks are never to be seen: drawn in no colour on no ground, they leave the skin
  // beneath them as it is, whatever it shows there (the window frame's edge, for one).
  if (Between(id, 1111, 1116)) return ControlColours{QColor(Qt::transparent), std::nullopt};
  if (id == 1061) return ControlColours{kBlack, kVersionBackground};
  return std::nullopt;
}

}  // namespace vexakey::app
