// Fill and text colours of a message-list line by its item data and state.
#include "message_item_colours.h"

#include <QColor>
#include <QPalette>

#include <gtest/gtest.h>

namespace client {
namespace {

using messages::ItemColour;
using messages::Rgb;

// A palette whose roles are all different, so a wrong role shows.
QPalette DistinctPalette() {
  QPalette palette;
  palette.setColor(QPalette::Base, QColor(1, 2, 3));
  palette.setColor(QPalette::Text, QColor(4, 5, 6));
  palette.setColor(QPalette::HighlightedText, QColor(7, 8, 9));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
  palette.setColor(QPalette::Window, QColor(13, 14, 15));
  palette.setColor(QPalette::WindowText, QColor(16, 17, 18));
  palette.setColor(QPalette::Highlight, QColor(19, 20, 21));
  return palette;
}

const QColor kBase(1, 2, 3);
const QColor kText(4, 5, 6);
const QColor kHighlightedText(7, 8, 9);
const QColor kGray(10, 11, 12);

TEST(ItemFillColour, SelectedLinesAreFilledWithTheirColourOthersWithTheBackground) {
  struct Case {
    ItemColour colour;
    bool selected;
    QColor expected;
  };
  const Case cases[] = {
      {Rgb(0, 0, 255), true, QColor(0, 0, 255)},
      {Rgb(255, 0, 0), true, QColor(255, 0, 0)},
      {0, true, QColor(0, 0, 0)},  // system-colour lines select black
      {Rgb(0, 0, 255), false, kBase},
      {0, false, kBase},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ItemFillColour(c.colour, c.selected, DistinctPalette()), c.expected)
        << std::hex << c.colour << (c.selected ? " selected" : "");
}

TEST(ItemTextColour, FollowsTheItemDataAndTheState) {
  struct Case {
    ItemColour colour;
    bool selected;
    bool enabled;
    QColor expected;
  };
  const Case cases[] = {
      {Rgb(0, 0, 255), true, true, QColor(255, 255, 0)},  // inverse
      {Rgb(255, 0, 0), true, false, QColor(0, 255, 255)},  // selected comes before disabled
      {Rgb(0, 0, 255), false, false, kGray},
      {Rgb(255, 0, 0), false, true, QColor(255, 0, 0)},
      {0, true, true, kHighlightedText},
      {0, true, false, kHighlightedText},
      {0, false, false, kGray},
      {0, false, true, kText},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ItemTextColour(c.colour, c.selected, c.enabled, DistinctPalette()), c.expected)
        << std::hex << c.colour << (c.selected ? " selected" : "") << (c.enabled ? " enabled" : " disabled");
}

}  // namespace
}  // namespace client
