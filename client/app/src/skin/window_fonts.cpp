#include "window_fonts.h"

#include <QStringList>
#include <QWidget>

#include "dialog_controls.h"

namespace vexakey::app {
namespace {

const QString kLatin = QStringLiteral("DejaVu Sans");
const QString kLatinCondensed = QStringLiteral("DejaVu Sans Condensed");
const QString kChinese = QStringLiteral("WenQuanYi Zen Hei");

constexpr int kCaptionPixels = 12;
constexpr int kEnglishHelpPixels = 10;  // the condensed cut: 86 characters in 429 pixels
constexpr int kChineseHelpPixels = 11;  // 38 ideographs and some Latin in 429 pixels

constexpr int kLanguageCombo = 1050;
constexpr int kVersionLabel = 1061;
constexpr int kMessageList = 1037;
constexpr int kFirstHelpLine = 1106;
constexpr int kLastHelpLine = 1110;

// The order of the families counts: the first is preferred, and a later one supplies characters
// that it lacks. Sizes are in pixels, not points, so the text does not grow with the screen's
// resolution setting and overrun its control.
QFont PixelFont(const QStringList& families, int pixels) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixels);
  return font;
}

// Index 0 is English; any other value gets the Chinese families first.
bool English(int language) { return language == 0; }

}  // namespace

QFont CaptionFont(int language) {
  return English(language) ? PixelFont({kLatin, kChinese}, kCaptionPixels)
                           : PixelFont({kChinese, kLatin}, kCaptionPixels);
}

QFont HelpLineFont(int language) {
  return English(language) ? PixelFont({kLatinCondensed, kChinese}, kEnglishHelpPixels)
                           : PixelFont({kChinese, kLatin}, kChineseHelpPixels);
}

QFont LatinFont() { return PixelFont({kLatin}, kCaptionPixels); }

void ApplyWindowFonts(const std::function<QWidget*(int)>& control, int language) {
  for (const ControlSpec& spec : DialogControlSpecs()) {
    QWidget* widget = control(spec.id);
    // Controls that do not exist are passed over, and the message list keeps the font it has.
    if (widget == nullptr || spec.id == kMessageList) continue;
    // These two keep the Latin font in every language.
    if (spec.id == kLanguageCombo || spec.id == kVersionLabel) {
      widget->setFont(LatinFont());
    } else if (spec.id >= kFirstHelpLine && spec.id <= kLastHelpLine) {
      widget->setFont(HelpLineFont(language));
    } else {
      widget->setFont(CaptionFont(language));
    }
  }
}

}  // namespace vexakey::app
