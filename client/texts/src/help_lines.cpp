// Which help lines a page shows and where SetHelpLine puts each of them.
#include <array>

#include "help_table.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/help_lines.h"
#include "vexakey/texts/language.h"

namespace vexakey::texts {
namespace {

constexpr int kLineX = 32;
constexpr int kLineWidth = 429;
constexpr int kLineHeight = 12;
constexpr int kIndentDown = 6;
constexpr std::array<int, kHelpLineCount> kLineY = {93, 106, 119, 132, 145};

// The help row of each page; page 0 switches to the soft-key row by LoginHelp.
constexpr std::array<detail::HelpPage, kDlgPageCount> kHelpOfPage = {
    detail::HELP_PIN_LOGIN, detail::HELP_ROUTER_LOGIN, detail::HELP_PROVISION,
    detail::HELP_CHANGE_PIN, detail::HELP_CONNECTION,   detail::HELP_SOFTKEY_LOGIN};

// `login` matters on page 0 only. The page indexes the array unchecked, so callers must have
// passed it through IsDlgPage first.
detail::HelpPage HelpPageOf(int page, LoginHelp login) {
  if (page == PAGE_LOGIN && login == LoginHelp::kSoftKey) return detail::HELP_SOFTKEY_CHOICE;
  if (page == PAGE_LOGIN && login == LoginHelp::kAdministrator) return detail::HELP_ADMIN_PIN_LOGIN;
  return kHelpOfPage[static_cast<std::size_t>(page)];
}

// UTF-8: every byte that is not a continuation byte starts a character.
std::size_t CodePoints(std::string_view text) {
  std::size_t count = 0;
  // The top two bits of a continuation byte are 10: "密" is E5 AF 86, of which only E5 counts,
  // giving 1.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::string PaddedLine(std::string_view text) {
  constexpr auto kWidth = static_cast<std::size_t>(kHelpLinePadding);
  std::string line(text);
  const std::size_t length = CodePoints(text);
  // Both lengths are unsigned, so comparing first keeps the subtraction from wrapping; a text of
  // 150 or more characters stays uncut. Twenty Chinese characters of 3 bytes each get 130 spaces,
  // 190 bytes in all.
  if (length < kWidth) line.append(kWidth - length, ' ');
  return line;
}

}  // namespace

LoginHelp LoginHelpFor(std::string_view caption_1036) {
  // The administrator variant never comes from here, as the caption cannot tell it; a caller that
  // needs it must pass kAdministrator itself.
  return caption_1036 == kSoftKeyCaption ? LoginHelp::kSoftKey : LoginHelp::kPin;
}

std::vector<HelpLine> HelpLines(int page, int language, LoginHelp login) {
  std::vector<HelpLine> lines;
  // Both values must be valid before the table lookups below.
  if (!IsDlgPage(page) || !IsLanguage(language)) return lines;
  const detail::HelpText& help = detail::HelpTextOf(language, HelpPageOf(page, login));
  for (int number = 1; number <= kHelpLineCount; ++number)
    lines.push_back({number, help.indent, help.lines[static_cast<std::size_t>(number - 1)]});
  return lines;
}

std::optional<HelpLabel> HelpLabelFor(const HelpLine& line) {
  if (line.number < 1 || line.number > kHelpLineCount) return std::nullopt;
  const bool last = line.number == kHelpLineCount;
  HelpLabel label{kHelpLabelBase + line.number, true,
                  {kLineX, kLineY[static_cast<std::size_t>(line.number - 1)], kLineWidth, kLineHeight}, {}};
  if (line.indent && last) {
    label.visible = false;  // see the header: hidden, not left over from an earlier page
    // Leaves before the padding, which would turn the empty text into 150 spaces.
    return label;
  }
  if (line.indent) label.rect.y += kIndentDown;
  label.text = PaddedLine(line.text);
  return label;
}

std::vector<HelpLabel> HelpLabels(int page, int language, LoginHelp login) {
  std::vector<HelpLabel> labels;
  for (const HelpLine& line : HelpLines(page, language, login)) labels.push_back(*HelpLabelFor(line));
  return labels;
}

}  // namespace vexakey::texts
