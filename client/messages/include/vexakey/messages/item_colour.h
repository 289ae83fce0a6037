// The colour of a message-list line, kept as the line's item data.
//
// An item colour packs red, green and blue as 0x00BBGGRR, so that 0 is black and stands
// for "system colours": the list draws such lines in the palette's colours.
#pragma once

#include <cstdint>
#include <optional>

namespace vexakey::messages {

using ItemColour = std::uint32_t;

constexpr ItemColour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return ItemColour{red} | (ItemColour{green} << 8) | (ItemColour{blue} << 16);
}

constexpr std::uint8_t RedOf(ItemColour colour) { return static_cast<std::uint8_t>(colour & 0xFF); }
constexpr std::uint8_t GreenOf(ItemColour colour) { return static_cast<std::uint8_t>((colour >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(ItemColour colour) { return static_cast<std::uint8_t>((colour >> 16) & 0xFF); }

// Each of red, green and blue replaced by 255 minus its value.
constexpr ItemColour Inverse(ItemColour colour) {
  return Rgb(static_cast<std::uint8_t>(255 - RedOf(colour)), static_cast<std::uint8_t>(255 - GreenOf(colour)),
             static_cast<std::uint8_t>(255 - BlueOf(colour)));
}

// The colour values that AppendMessage takes.
enum MessageColour : int {
  MESSAGE_ORDINARY = 0,  // progress lines, in the system colours
  MESSAGE_SUCCESS = 1,   // blue
  MESSAGE_FAILURE = 2,   // red
};

inline constexpr ItemColour kSystemColours = 0;

// The item data of a colour value, or nothing for a value outside 0–2.
std::optional<ItemColour> ItemColourOf(int colourValue);

}  // namespace vexakey::messages
