#include "window_skin.h"

#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "dialog_controls.h"
#include "skin_bitmaps.h"
#include "window_fonts.h"
#include "vexakey/texts/help_lines.h"

namespace vexakey::app {
namespace {

constexpr int kLanguageCombo = 1050;

// The last drag point: one screen point for the whole run, starting at (0, 0).
QPoint g_lastDragPoint;

QRect HelpArea() {
  const texts::Rect& area = texts::kHelpArea;
  return QRect(area.x, area.y, area.width, area.height);
}

}  // namespace

WindowSkin::WindowSkin(QWidget& window, WindowSkinHooks hooks)
    : QObject(&window), window_(window), hooks_(std::move(hooks)) {
  window_.setWindowFlag(Qt::FramelessWindowHint);
  window_.setMask(WindowRegion(window_.width(), window_.height()));
  window_.setMouseTracking(true);  // hovering over the title buttons lights them
  ApplyControlColours();
  WatchLanguage();
  window_.installEventFilter(this);
}

void WindowSkin::ApplyControlColours() {
  for (const ControlSpec& spec : DialogControlSpecs()) {
    const std::optional<ControlColours> colours = ColoursOfControl(spec.id);
    QWidget* control = hooks_.control(spec.id);
    if (!colours || control == nullptr) continue;
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colours->text);
    if (colours->background) palette.setColor(QPalette::Window, *colours->background);
    control->setPalette(palette);
    // A control with no background of its own is not filled, so what the window shows behind it
    // remains visible.
    control->setAutoFillBackground(colours->background.has_value());
  }
}

void WindowSkin::WatchLanguage() {
  auto* combo = qobject_cast<QComboBox*>(hooks_.control(kLanguageCombo));
  // Without a language box the English fonts are used, and they stay, as there is nothing to
  // follow.
  ApplyWindowFonts(hooks_.control, combo ? combo->currentIndex() : 0);
  if (combo == nullptr) return;
  connect(combo, &QComboBox::currentIndexChanged, this,
          [this](int language) { ApplyWindowFonts(hooks_.control, language); });
}

bool WindowSkin::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::Show:
      // Hidden by its hide button, the window comes back with the button no longer under
      // the pointer: the strip it shows is the plain one.
      RestorePlainStrip();
      KeptHidden();
      return false;
    case QEvent::WindowActivate:
      KeptHidden();
      return false;
    case QEvent::Leave:  // the pointer left the window over a lit button
      RestorePlainStrip();
      return false;
    case QEvent::Paint:
      if (!KeptHidden()) PaintSkin();
      return true;
    case QEvent::MouseMove:
      OnMouseMove(static_cast<QMouseEvent&>(*event));
      return false;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        OnLeftButtonDown(static_cast<QMouseEvent&>(*event));
      return false;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        OnLeftButtonUp(static_cast<QMouseEvent&>(*event));
      return false;
    default:
      return false;
  }
}

bool WindowSkin::KeptHidden() {
  if (!hooks_.keep_hidden || !hooks_.keep_hidden()) return false;
  // Hiding from inside the paint or show handling would upset the window system's
  // bookkeeping; the hide follows as soon as the event loop is back.
  QMetaObject::invokeMethod(&window_, &QWidget::hide, Qt::QueuedConnection);
  return true;
}

// The skin and the window share one coordinate system, so each piece is copied to where it lies in
// the picture. Outside these pieces the window keeps its own background. The title buttons come
// last because the frame pieces have just painted the skin's title band over that place.
void WindowSkin::PaintSkin() {
  QPainter painter(&window_);
  const QImage& skin = SkinBitmap(kSkinBitmap);
  for (const QRect& rect : SkinFrameRects()) painter.drawImage(rect.topLeft(), skin, rect);
  painter.drawImage(HelpArea().topLeft(), skin, HelpArea());  // the help lines' ground
  const QImage& title = SkinBitmap(TitleBitmap(lit_, highlight_));
  painter.drawImage(kTitleButtonsRect.topLeft(), title, kTitleButtonsRect);
}

// With kNone the button is dropped from the state, so hide with kNone and no button with kNone
// compare as equal and cause no repaint. The state must be stored here because update just marks
// the area; the drawing follows in a later paint event.
void WindowSkin::DrawTitleButtons(TitleButton button, TitleHighlight kind) {
  const TitleButton lit = kind == TitleHighlight::kNone ? TitleButton::kNone : button;
  if (lit == lit_ && kind == highlight_) return;  // the picture is up already
  lit_ = lit;
  highlight_ = kind;
  window_.update(kTitleButtonsRect);
}

void WindowSkin::RestorePlainStrip() {
  if (highlight_ != TitleHighlight::kNone) DrawTitleButtons(TitleButton::kNone, TitleHighlight::kNone);
}

// Runs with no button held too, because the constructor turned mouse tracking on.
void WindowSkin::OnMouseMove(const QMouseEvent& event) {
  switch (HitTest(event.position().toPoint())) {
    case TitleArea::kHideButton:
      DrawTitleButtons(TitleButton::kHide, TitleHighlight::kHover);
      return;
    case TitleArea::kCloseButton:
      DrawTitleButtons(TitleButton::kClose, TitleHighlight::kHover);
      return;
    case TitleArea::kDragBand: {
      RestorePlainStrip();
      // Screen points are used because the window moves under the pointer, which would shift
      // points measured in the window. With the last point (500, 300) and the pointer at (504,
      // 297), a window at (100, 100) goes to (104, 97).
      const DragStep step =
          DragMove(g_lastDragPoint, event.globalPosition().toPoint(), event.buttons().testFlag(Qt::LeftButton));
      if (step.move_by) {
        window_.move(window_.pos() + *step.move_by);
        window_.update();
      }
      // Stored whether or not the button is down; otherwise a drag would start with a jump from an
      // old point.
      g_lastDragPoint = step.last_point;
      return;
    }
    case TitleArea::kElsewhere:
      RestorePlainStrip();
      return;
  }
}

// A press changes the picture and nothing else; hiding and closing wait for the release.
void WindowSkin::OnLeftButtonDown(const QMouseEvent& event) {
  switch (HitTest(event.position().toPoint())) {
    case TitleArea::kHideButton:
      DrawTitleButtons(TitleButton::kHide, TitleHighlight::kPressed);
      return;
    case TitleArea::kCloseButton:
      DrawTitleButtons(TitleButton::kClose, TitleHighlight::kPressed);
      return;
    case TitleArea::kDragBand:
    case TitleArea::kElsewhere:
      RestorePlainStrip();
      return;
  }
}

// The place of the release decides what is done.
void WindowSkin::OnLeftButtonUp(const QMouseEvent& event) {
  switch (HitTest(event.position().toPoint())) {
    case TitleArea::kHideButton:
      DrawTitleButtons(TitleButton::kHide, TitleHighlight::kHover);
      window_.hide();  // the tray icon stays
      return;
    case TitleArea::kCloseButton:
      DrawTitleButtons(TitleButton::kClose, TitleHighlight::kHover);
      // The skin does not close the window itself. The hook may be left empty, and calling an
      // empty function would throw.
      if (hooks_.close) hooks_.close();
      return;
    case TitleArea::kDragBand:
    case TitleArea::kElsewhere:
      RestorePlainStrip();
      return;
  }
}

}  // namespace vexakey::app
