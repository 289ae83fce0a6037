// The fonts of the window's texts. The window, its skin and its controls are laid out in
// pixels, so the fonts are sized in pixels too: at 120 DPI the whole window grows (Qt's
// scaling) or nothing does, never the texts alone. English runs in DejaVu Sans (the help
// lines in its condensed cut, to hold lines of up to 86 characters in 429 pixels); both
// Chinese texts in WenQuanYi Zen Hei.
#pragma once

#include <QFont>

#include <functional>

class QWidget;

namespace vexakey::app {

// Buttons, labels, check boxes and edits in `language`.
QFont CaptionFont(int language);

// Help lines 1106–1110 in `language`.
QFont HelpLineFont(int language);

// The language combo's items and the version label: Latin text in every language.
QFont LatinFont();

// Gives the dialog's controls (found by id with `control`) the fonts of `language`;
// the message list keeps its own.
void ApplyWindowFonts(const std::function<QWidget*(int)>& control, int language);

}  // namespace vexakey::app
