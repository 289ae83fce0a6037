#include "vexakey/messages/item_colour.h"

#include <array>

namespace vexakey::messages {
namespace {

// Indexed by colour value, so the order must match MessageColour; Rgb(0, 0, 255) packs to
// 0x00FF0000.
constexpr std::array<ItemColour, 3> kItemColours = {
    kSystemColours,  // MESSAGE_ORDINARY
    Rgb(0, 0, 255),  // MESSAGE_SUCCESS
    Rgb(255, 0, 0),  // MESSAGE_FAILURE
};

}  // namespace

std::optional<ItemColour> ItemColourOf(int colourValue) {
  // Checked before the cast, which would turn -1 into a huge index.
  if (colourValue < 0 || colourValue >= static_cast<int>(kItemColours.size())) return std::nullopt;
  return kItemColours[static_cast<std::size_t>(colourValue)];
}

}  // namespace vexakey::messages
