/*
 * Builds a message's list lines as copies, so the result stays valid after the caller's stamp and
 * text are gone.
 */
#include "vexakey/messages/display_lines.h"

#include <optional>
#include <string>

namespace vexakey::messages {

std::string_view SeparatorText() {
  // Static, because the returned view must outlive the call.
  static const std::string separator(kSeparatorLength, '-');
  return separator;
}

std::vector<DisplayLine> DisplayLines(std::string_view stamp, std::string_view text, int colourValue) {
  std::vector<DisplayLine> lines;
  if (const std::optional<ItemColour> colour = ItemColourOf(colourValue)) {
    lines.push_back({std::string(stamp).append(text), *colour});
  }
  lines.push_back({std::string(SeparatorText()), kSystemColours});
  return lines;
}

}  // namespace vexakey::messages
