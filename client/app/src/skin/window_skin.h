// WindowSkin gives the dialog its own look and title bar: no system frame, the window
// region, the skin and title pictures painted under the controls, the controls' colours
// and fonts, the two title buttons and dragging by the top band. It watches the dialog's
// events and changes nothing else in it; it belongs to the dialog (a child QObject).
// While the window belongs in the tray (automatic mode, "-A" on the command line, on a
// desktop that has a tray) every paint request hides the window instead of drawing it.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

#include "skin_layout.h"

class QMouseEvent;
class QWidget;

namespace vexakey::app {

struct WindowSkinHooks {
  std::function<QWidget*(int)> control;  // the dialog's control with a resource id
  std::function<void()> close;           // the close button was released on
  std::function<bool()> keep_hidden;     // the window belongs in the tray now
};

class WindowSkin : public QObject {
 public:
  WindowSkin(QWidget& window, WindowSkinHooks hooks);

  TitleButton LitButton() const { return lit_; }
  TitleHighlight Highlight() const { return highlight_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyControlColours();
  void WatchLanguage();
  bool KeptHidden();
  void PaintSkin();
  // Picks the title picture of `button` and `kind` and redraws the title buttons.
  void DrawTitleButtons(TitleButton button, TitleHighlight kind);
  void RestorePlainStrip();
  void OnMouseMove(const QMouseEvent& event);
  void OnLeftButtonDown(const QMouseEvent& event);
  void OnLeftButtonUp(const QMouseEvent& event);

  QWidget& window_;
  WindowSkinHooks hooks_;
  TitleButton lit_ = TitleButton::kNone;
  TitleHighlight highlight_ = TitleHighlight::kNone;
};

}  // namespace vexakey::app
