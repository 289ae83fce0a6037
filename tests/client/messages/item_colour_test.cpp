// Colour values of AppendMessage and the item data they become.
#include "vexakey/messages/item_colour.h"

#include <optional>

#include <gtest/gtest.h>

namespace vexakey::messages {
namespace {

// An optional is needed because 0 is a real result: it is the item data of an ordinary message,
// while an unknown value has no item data at all.
TEST(ItemColourOf, MapsTheThreeColourValuesAndNothingElse) {
  struct Case {
    int value;
    std::optional<ItemColour> expected;
  };
  // Item data packs as 0x00BBGGRR: blue is 0x00FF0000, red 0x000000FF.
  const Case cases[] = {
      {MESSAGE_ORDINARY, 0x000000u}, {MESSAGE_SUCCESS, 0xFF0000u}, {MESSAGE_FAILURE, 0x0000FFu},
      {-1, std::nullopt},            {3, std::nullopt},            {5, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemColourOf(c.value), c.expected) << "colour value " << c.value;
}

TEST(ItemColour, InverseTakesEachComponentFrom255) {
  struct Case {
    ItemColour colour;
    ItemColour expected;
  };
  // The last row has three different components: 255 - 12 = 243, 255 - 34 = 221 and 255 - 56 =
  // 199. The system-colour value gets no special treatment and becomes white.
  const Case cases[] = {
      {Rgb(0, 0, 255), Rgb(255, 255, 0)},
      {Rgb(255, 0, 0), Rgb(0, 255, 255)},
      {kSystemColours, Rgb(255, 255, 255)},
      {Rgb(12, 34, 56), Rgb(243, 221, 199)},
  };
  for (const Case& c : cases) EXPECT_EQ(Inverse(c.colour), c.expected) << std::hex << c.colour;
}

TEST(ItemColour, ComponentsComeBackOut) {
  // Three different components reveal a swapped byte. Packed, they are 0x0038220C, with red
  // lowest.
  const ItemColour colour = Rgb(12, 34, 56);
  EXPECT_EQ(RedOf(colour), 12);
  EXPECT_EQ(GreenOf(colour), 34);
  EXPECT_EQ(BlueOf(colour), 56);
}

}  // namespace
}  // namespace vexakey::messages
