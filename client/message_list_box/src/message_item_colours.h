// The colours a message-list line is drawn in, from its item data and its state.
//
// The list's background and text are the palette's Base and Text: Qt's names for what a
// list box's client area uses (Window and WindowText are the dialog's face instead).
// "Gray text" is the Text colour of the Disabled group.
#pragma once

#include <QColor>
#include <QPalette>

#include "vexakey/messages/item_colour.h"

namespace vexakey::message_list_box {

QColor ToQColor(messages::ItemColour colour);

// Selected: the line's colour (black for item data 0). Otherwise the list's background.
QColor ItemFillColour(messages::ItemColour colour, bool selected, const QPalette& palette);

// Item data other than 0: inverse when selected, gray when disabled, else the colour.
// Item data 0: highlighted text when selected, gray when disabled, else the list's text.
QColor ItemTextColour(messages::ItemColour colour, bool selected, bool enabled, const QPalette& palette);

}  // namespace vexakey::message_list_box