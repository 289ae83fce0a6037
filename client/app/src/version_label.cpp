/*
 * Formats the version constants as text and works out the label's rectangle from a table of
 * character widths, with no font involved: the text's widths are summed and the rectangle is laid
 * leftwards from a fixed right edge.
 */
#include "version_label.h"

#include <array>
#include <cstdio>

#include "vexakey/texts/tray_texts.h"

namespace vexakey::app {
namespace {

struct WidthRow {
  int pixels;
  std::string_view characters;
};

constexpr int kDefaultWidth = 6;  // b d g h k n o p q u v x y F P S _ 0–9 and everything unlisted

constexpr std::array<WidthRow, 9> kWidths = {{
    {2, "'"},
    {3, "ijlt., "},
    {4, "frsIJ-"},
    {5, "acez\""},
    {7, "ELTZ"},
    {8, "wABCDGHKNOQRUVXY"},
    {9, "m"},
    {10, "M"},
    {11, "W"},
}};

constexpr int kRightEdge = 463;
constexpr int kTop = 345;
constexpr int kHeight = 12;

}  // namespace

std::string VersionText() {
  return "v" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionBuild);
}

std::string AboutVersionText(int language) {
  const std::string format(texts::Pick(texts::kAboutVersionFormat, language));
  char line[96] = {};
  // At most 95 characters are kept and the terminator always fits, so a longer format is cut, not
  // overrun.
  std::snprintf(line, sizeof line, format.c_str(), kVersionMajor, kVersionMinor, kVersionBuild);
  return line;
}

int CharPixelWidth(char c) {
  for (const WidthRow& row : kWidths) {
    if (row.characters.find(c) != std::string_view::npos) return row.pixels;
  }
  return kDefaultWidth;
}

int TextPixelWidth(std::string_view text) {
  int width = 0;
  for (const char c : text) width += CharPixelWidth(c);
  return width;
}

texts::Rect VersionLabelRect(std::string_view text) {
  const int width = TextPixelWidth(text);
  // "v3.0.8" is 6+6+3+6+3+6 = 30 pixels wide, so x is 463 − 30 = 433.
  return {kRightEdge - width, kTop, width, kHeight};
}

}  // namespace vexakey::app
