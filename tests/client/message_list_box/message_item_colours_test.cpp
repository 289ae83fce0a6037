// Fill and text colours of a message-list line by its item data and state.
#include "message_item_colours.h"

#include <QColor>
#include <QPalette>

#include <gtest/gtest.h>

namespace vexakey::message_list_box {
namespace {

using vexakey::messages::ItemColour;
using vexakey::messages::Rgb;

// A palette whose roles are all different, so a wrong role shows.
QPalette DistinctPalette() {
  QPalette palette;
  // Setting a role without naming a group sets it for the active, inactive and disabled groups
  // alike.
  palette.setColor(QPalette::Base, QColor(1, 2, 3));
  palette.setColor(QPalette::Text, QColor(4, 5, 6));
  palette.setColor(QPalette::HighlightedText, QColor(7, 8, 9));
  // This has to follow the general Text colour, which would otherwise overwrite the disabled group
  // and leave gray equal to normal text.
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
  // No expected colour below uses Window, WindowText or Highlight; they are set so that picking
  // one of them by mistake gives a mismatch.
  palette.setColor(QPalette::Window, QColor(13, 14, 15));
  palette.setColor(QPalette::WindowText, QColor(16, 17, 18));
  palette.setColor(QPalette::Highlight, QColor(19, 20, 21));
  return palette;
}

// These four repeat values from DistinctPalette and have to change together with them. The gray is
// the Text role of the disabled group.
const QColor kBase(1, 2, 3);
const QColor kText(4, 5, 6);
const QColor kHighlightedText(7, 8, 9);
const QColor kGray(10, 11, 12);

TEST(ItemFillColour, SelectedLinesAreFilledWithTheirColourOthersWithTheBackground) {
  struct Case {
    messages::ItemColour colour;
    bool selected;
    QColor expected;
  };
  const Case cases[] = {
      {messages::Rgb(0, 0, 255), true, QColor(0, 0, 255)},
      {messages::Rgb(255, 0, 0), true, QColor(255, 0, 0)},
      {0, true, QColor(0, 0, 0)},  // system-colour lines select black
      {messages::Rgb(0, 0, 255), false, kBase},
      {0, false, kBase},
  };
  for (const Case& c : cases)
    EXPECT_EQ(message_list_box::ItemFillColour(c.colour, c.selected, DistinctPalette()), c.expected)
        << std::hex << c.colour << (c.selected ? " selected" : "");
}

TEST(ItemTextColour, FollowsTheItemDataAndTheState) {
  struct Case {
    messages::ItemColour colour;
    bool selected;
    bool enabled;
    QColor expected;
  };
  const Case cases[] = {
      {messages::Rgb(0, 0, 255), true, true, QColor(255, 255, 0)},  // inverse
      {messages::Rgb(255, 0, 0), true, false, QColor(0, 255, 255)},  // selected comes before disabled
      {messages::Rgb(0, 0, 255), false, false, kGray},
      {messages::Rgb(255, 0, 0), false, true, QColor(255, 0, 0)},
      {0, true, true, kHighlightedText},
      {0, true, false, kHighlightedText},
      {0, false, false, kGray},
      {0, false, true, kText},
  };
  for (const Case& c : cases)
    EXPECT_EQ(message_list_box::ItemTextColour(c.colour, c.selected, c.enabled, DistinctPalette()), c.expected)
        << std::hex << c.colour << (c.selected ? " selected" : "") << (c.enabled ? " enabled" : " disabled");
}

}  // namespace
}  // namespace vexakey::message_list_box
