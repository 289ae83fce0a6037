#include "skin_bitmaps.h"

#include <QFont>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

#include "skin_layout.h"

namespace vexakey::app {
namespace {

const QColor kNavy(22, 38, 92);
const QColor kNavyLight(47, 79, 168);
const QColor kLime(139, 194, 23);  // the product's accent, shared with the version label
const QColor kPanel(224, 224, 224);  // the dialog's own background
const QColor kFrameDark(58, 74, 120);
const QColor kFrameLight(120, 140, 190);
const QColor kGlyph(235, 240, 255);

// The two picture buttons inside the title picture (432, 6)–(474, 26).
const QRect kHideBox(432, 6, 18, 20);
// The boxes cover columns 432 to 449 and 453 to 472. HitTest in the layout code answers for 428 to
// 449 and 451 to 472 from constants of its own, so moving a box means changing those too.
const QRect kCloseBox(453, 6, 20, 20);

// Every stroke is placed relative to the centre of the ring. At (20, 14.5), the middle of the 29
// title rows, the shaft runs from x 26 to 42 with teeth at 37 and 41.
void DrawKeyLogo(QPainter& painter, QPointF at) {
  painter.setPen(QPen(kLime, 2.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(at, 6, 6);
  painter.drawLine(at + QPointF(6, 0), at + QPointF(22, 0));
  painter.drawLine(at + QPointF(17, 0), at + QPointF(17, 5));
  painter.drawLine(at + QPointF(21, 0), at + QPointF(21, 4));
}

// Rows 0–28: the title band with the logo and the product's name.
void DrawTitleBand(QPainter& painter) {
  QLinearGradient band(0, 0, 0, kTitleStripHeight);
  band.setColorAt(0, kNavyLight);
  band.setColorAt(1, kNavy);
  painter.fillRect(QRect(0, 0, kSkinWidth, kTitleStripHeight), band);
  DrawKeyLogo(painter, QPointF(20, 14.5));
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(kGlyph);
  painter.drawText(QRect(50, 0, 300, kTitleStripHeight), Qt::AlignVCenter | Qt::AlignLeft, "VexaKEY Security");
}

// With kNone nothing is painted and the title band shows through. A pressed face is the hover
// colour with its brightness divided by 1.5, so (200, 50, 50) becomes about (133, 33, 33).
void DrawButtonFace(QPainter& painter, const QRect& box, TitleHighlight kind, const QColor& hover) {
  if (kind == TitleHighlight::kNone) return;
  const QColor face = kind == TitleHighlight::kHover ? hover : hover.darker(150);
  painter.setPen(QPen(kGlyph, 1));
  painter.setBrush(face);
  // The half-pixel inset puts the one-pixel outline on pixel centres; on whole coordinates
  // antialiasing would smear it over two columns.
  painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// Both signs are drawn in every state; the kind applies to the lit button alone. Pressed moves its
// sign one pixel right and down, so the hide line goes from (436, 19)–(446, 19) to (437, 20)–(447,
// 20).
void DrawTitleButtons(QPainter& painter, TitleButton lit, TitleHighlight kind) {
  painter.setRenderHint(QPainter::Antialiasing);
  DrawButtonFace(painter, kHideBox, lit == TitleButton::kHide ? kind : TitleHighlight::kNone, QColor(70, 120, 220));
  DrawButtonFace(painter, kCloseBox, lit == TitleButton::kClose ? kind : TitleHighlight::kNone, QColor(200, 50, 50));
  const QPointF pressed = kind == TitleHighlight::kPressed ? QPointF(1, 1) : QPointF(0, 0);
  painter.setPen(QPen(kGlyph, 2, Qt::SolidLine, Qt::RoundCap));
  const QPointF hide_shift = lit == TitleButton::kHide ? pressed : QPointF();
  painter.drawLine(QPointF(436, 19) + hide_shift, QPointF(446, 19) + hide_shift);
  const QPointF close_shift = lit == TitleButton::kClose ? pressed : QPointF();
  painter.drawLine(QPointF(458, 11) + close_shift, QPointF(468, 21) + close_shift);
  painter.drawLine(QPointF(468, 11) + close_shift, QPointF(458, 21) + close_shift);
}

void DrawSkin(QPainter& painter) {
  painter.fillRect(QRect(0, 0, kSkinWidth, kSkinHeight), kPanel);
  DrawTitleBand(painter);
  // The header under the title: a lime rule and the product's name in large type.
  painter.fillRect(QRect(0, kTitleStripHeight, kSkinWidth, 3), kLime);
  QFont font("DejaVu Sans");
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(kNavy);
  painter.drawText(QRect(24, 40, 190, 40), Qt::AlignVCenter | Qt::AlignLeft, "VexaKey");
  // The side frame and the bottom band.
  QLinearGradient side(0, 0, 17, 0);
  side.setColorAt(0, kFrameDark);
  side.setColorAt(1, kFrameLight);
  painter.fillRect(QRect(0, 32, 17, kSkinHeight - 32), side);
  QLinearGradient right(465, 0, 480, 0);
  right.setColorAt(0, kFrameLight);
  right.setColorAt(1, kFrameDark);
  painter.fillRect(QRect(465, 32, 15, kSkinHeight - 32), right);
  // The bottom band starts at row 357: above it the skin leaves two holes around the main
  // buttons unpainted, so the rows there keep the dialog's own grey.
  painter.fillRect(QRect(0, 357, kSkinWidth, 2), kLime);
  painter.fillRect(QRect(0, 359, kSkinWidth, 11), kFrameDark);
  // The help area. The six marks at the bottom left get no ground of their own: they are
  // never to be seen, and a patch there would lie across the frame's left edge.
  painter.fillRect(QRect(17, 93, 448, 70), kHelpBackground);
  painter.setPen(kFrameLight);
  painter.drawLine(17, 92, 464, 92);
  painter.drawLine(17, 163, 464, 163);
}

// Qt's own BMP reader alone: left to guess the format, the reader first loads every
// image-format plugin installed (and the libraries they need) to ask each of them.
QImage DecodeBuiltInBitmap(int id) {
  QImageReader reader(SkinBitmapPath(id), "bmp");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace

QImage DrawSkinBitmap(int id) {
  bool known = false;
  for (const int bitmap : BitmapIds()) known = known || bitmap == id;
  // An unknown id gives a null image.
  if (!known) return {};
  // A new QImage has undefined pixels, so whatever is drawn first has to fill the whole picture:
  // the panel for the skin, the band for a title strip.
  QImage image(BitmapSize(id), QImage::Format_RGB888);
  QPainter painter(&image);
  if (id == kSkinBitmap) {
    DrawSkin(painter);
    return image;
  }
  DrawTitleBand(painter);
  // Searches TitleBitmap backwards for the state that has this id. Several states share the plain
  // strip; the first pair, kNone with kNone, finds it.
  for (const TitleButton button : {TitleButton::kNone, TitleButton::kHide, TitleButton::kClose}) {
    for (const TitleHighlight kind : {TitleHighlight::kNone, TitleHighlight::kHover, TitleHighlight::kPressed}) {
      if (TitleBitmap(button, kind) == id) {
        DrawTitleButtons(painter, button, kind);
        return image;
      }
    }
  }
  return image;
}

QString SkinBitmapPath(int id) { return QStringLiteral(":/skin/%1.bmp").arg(id); }

const QImage& SkinBitmap(int id) {
  static const QImage none;
  if (std::find(BitmapIds().begin(), BitmapIds().end(), id) == BitmapIds().end()) return none;
  // Each is decoded when it is first drawn: the first paint needs the skin and the plain
  // title strip, the lit strips wait for the pointer. Painting runs on the GUI thread only.
  static std::map<int, QImage> decoded;
  auto found = decoded.find(id);
  if (found == decoded.end()) found = decoded.emplace(id, DecodeBuiltInBitmap(id)).first;
  return found->second;
}

}  // namespace vexakey::app
