#include "client/messages/display_lines.h"

#include <optional>
#include <string>

namespace client::messages {
namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Bytes taken by the first `count` characters of `text` (all of it when it is shorter).
// A character is a byte and the continuation bytes after it.
std::size_t PrefixBytes(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    ++pos;
    while (pos < text.size() && IsContinuationByte(text[pos])) ++pos;
  }
  return pos;
}

bool LongerThan(std::string_view text, std::size_t characters) { return PrefixBytes(text, characters) < text.size(); }

// Removes the first `count` characters from `rest` and returns them.
std::string_view TakeCharacters(std::string_view& rest, std::size_t count) {
  const std::string_view taken = rest.substr(0, PrefixBytes(rest, count));
  rest.remove_prefix(taken.size());
  return taken;
}

void AddTextLines(std::vector<DisplayLine>& lines, std::string_view stamp, std::string_view text, ItemColour colour) {
  if (!LongerThan(text, kOneLineMessageCharacters)) {
    lines.push_back({std::string(stamp).append(text), colour});
    return;
  }
  std::string_view rest = text;
  lines.push_back({std::string(stamp).append(TakeCharacters(rest, kFirstLineCharacters)), colour});
  while (LongerThan(rest, kLineCharacters)) lines.push_back({std::string(TakeCharacters(rest, kLineCharacters)), colour});
  lines.push_back({std::string(rest), colour});
}

}  // namespace

std::string_view SeparatorText() {
  static const std::string separator(kSeparatorLength, '-');
  return separator;
}

std::vector<DisplayLine> DisplayLines(std::string_view stamp, std::string_view text, int colourValue) {
  std::vector<DisplayLine> lines;
  if (const std::optional<ItemColour> colour = ItemColourOf(colourValue)) AddTextLines(lines, stamp, text, *colour);
  lines.push_back({std::string(SeparatorText()), kSystemColours});
  return lines;
}

}  // namespace client::messages
