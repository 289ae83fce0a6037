// How one message becomes lines of the message list.
//
// A line holds at most 68 characters. A message of up to 56 characters is one line, the
// time stamp followed by the text. A longer one starts with the stamp and its first 57
// characters, goes on in lines of 68 and ends with the rest, which may be empty. Every
// message ends with a separator line of 99 dashes in the system colours.
//
// A character is one UTF-8 sequence, so a line never ends inside a character; for the
// English texts of the message list that is one byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "client/messages/item_colour.h"

namespace client::messages {

struct DisplayLine {
  std::string text;
  ItemColour colour = kSystemColours;  // the line's item data

  friend bool operator==(const DisplayLine&, const DisplayLine&) = default;
};

inline constexpr std::size_t kOneLineMessageCharacters = 56;
inline constexpr std::size_t kFirstLineCharacters = 57;
inline constexpr std::size_t kLineCharacters = 68;
inline constexpr std::size_t kSeparatorLength = 99;

// The separator line's text: 99 "-".
std::string_view SeparatorText();

// The display lines of `text` with colour value `colourValue` (0, 1 or 2), the separator
// last. A colour value outside 0–2 gives the separator only.
std::vector<DisplayLine> DisplayLines(std::string_view stamp, std::string_view text, int colourValue);

}  // namespace client::messages
