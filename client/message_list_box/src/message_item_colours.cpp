#include "message_item_colours.h"

namespace vexakey::message_list_box {

using vexakey::messages::ItemColour;

QColor ToQColor(ItemColour colour) {
  return QColor(messages::RedOf(colour), messages::GreenOf(colour), messages::BlueOf(colour));
}

QColor ItemFillColour(ItemColour colour, bool selected, const QPalette& palette) {
  return selected ? ToQColor(colour) : palette.color(QPalette::Base);
}

QColor ItemTextColour(ItemColour colour, bool selected, bool enabled, const QPalette& palette) {
  const QColor gray = palette.color(QPalette::Disabled, QPalette::Text);
  // Tested first, because inverting 0 would give white instead of the palette's highlighted text.
  if (colour == messages::kSystemColours) {
    if (selected) return palette.color(QPalette::HighlightedText);
    return enabled ? palette.color(QPalette::Text) : gray;
  }
  // Blue, 0x00FF0000, becomes yellow, 0x0000FFFF. Selection is tested before the disabled state,
  // so a selected line is not grayed.
  if (selected) return ToQColor(messages::Inverse(colour));
  return enabled ? ToQColor(colour) : gray;
}

}  // namespace vexakey::message_list_box