// How one message becomes lines of the message list.
//
// A message is one line: the time stamp followed by the whole text. The list box wraps
// it at word boundaries to the width it shows, so no line is cut in the middle of a word
// and none runs past the list's edge. Every message ends with a separator line of 99
// dashes in the system colours.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/messages/item_colour.h"

namespace vexakey::messages {

struct DisplayLine {
  std::string text;
  ItemColour colour = kSystemColours;  // the line's item data

  friend bool operator==(const DisplayLine&, const DisplayLine&) = default;
};

inline constexpr std::size_t kSeparatorLength = 99;

// The separator line's text: 99 "-".
std::string_view SeparatorText();

// The display lines of `text` with colour value `colourValue` (0, 1 or 2), the separator
// last. A colour value outside 0–2 gives the separator only.
std::vector<DisplayLine> DisplayLines(std::string_view stamp, std::string_view text, int colourValue);

}  // namespace vexakey::messages
