// The five help lines that explain the current page (labels 1106–1110), and where
// SetHelpLine puts each of them. ShowHelpText in the dialog fills the help area, applies
// HelpLabels(...) and sets the marks; it decides nothing itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::texts {

// A rectangle in client pixels.
struct Rect {
  int x;
  int y;
  int width;
  int height;

  bool operator==(const Rect&) const = default;
};

// The help area that ShowHelpText paints with the skin's pattern brush before the lines:
// left 17, top 93, right 465, bottom 163.
inline constexpr Rect kHelpArea = {17, 93, 465 - 17, 163 - 93};

inline constexpr int kHelpLineCount = 5;
inline constexpr int kHelpLabelBase = 1105;   // line n is label 1105 + n
inline constexpr int kHelpLinePadding = 150;  // characters a line is padded to with spaces

// Page 0 explains the PIN login while a token is present and the soft key while 1036
// reads "VexaSoftKey"; the administrator edition's page 0 has a text of its own.
enum class LoginHelp { kPin, kSoftKey, kAdministrator };

// The page-0 variant for the caption 1036 shows now.
LoginHelp LoginHelpFor(std::string_view caption_1036);

// One line as the help table gives it.
struct HelpLine {
  int number;   // 1 to 5
  bool indent;  // the page's lines sit 6 pixels lower
  std::string_view text;

  bool operator==(const HelpLine&) const = default;
};

// What one help label gets.
struct HelpLabel {
  int id;            // 1106 to 1110
  bool visible;      // false only for line 5 of an indented page
  Rect rect;
  std::string text;  // the line padded with spaces to 150 characters

  bool operator==(const HelpLabel&) const = default;
};

// The five lines of `page` in `language` (page 0 by `login`), numbered 1 to 5; an
// empty text stands for an empty line. No lines for a page outside 0–5 or a language
// outside 0–2: nothing is written.
std::vector<HelpLine> HelpLines(int page, int language, LoginHelp login);

// SetHelpLine: lines 1–4 at x 32, y 93, 106, 119, 132 (plus 6 when indented), 429 × 12;
// line 5 at (32, 145), 429 × 12. Characters are counted as Unicode code points.
// Line 5 of an indented page: the Windows program left that label as it was, so an
// earlier page's line 5 stayed beneath the indented lines and under the lower edge of
// line 4. Here the label is hidden instead (visible false, text empty). Blanking it would
// not do: an opaque empty label at y 145 would cut the foot of line 4 (y 138 to 150).
// Nothing for a line number outside 1–5.
std::optional<HelpLabel> HelpLabelFor(const HelpLine& line);

// HelpLabelFor of every line of HelpLines(page, language, login), in line order.
std::vector<HelpLabel> HelpLabels(int page, int language, LoginHelp login);

}  // namespace vexakey::texts
