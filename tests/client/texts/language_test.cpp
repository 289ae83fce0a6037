// Picking a text by language, and the language combo box.
#include "vexakey/texts/language.h"

#include <climits>
#include <string_view>

#include <gtest/gtest.h>

#include "vexakey/texts/captions.h"

namespace vexakey::texts {
namespace {

// All three texts differ, so a pick from the wrong slot can't pass unnoticed.
constexpr Triple kSample = {"english", "简体", "繁體"};

TEST(Pick, ChoosesByLanguageAndShowsNothingOutsideTheThree) {
  struct Case {
    int language;
    std::string_view expected;
  };
  // -1 and 3 sit just past the two ends of the valid range; INT_MIN and INT_MAX would expose index
  // arithmetic that wraps or narrows.
  const Case cases[] = {
      {LANGUAGE_ENGLISH, "english"},
      {LANGUAGE_SIMPLIFIED_CHINESE, "简体"},
      {LANGUAGE_TRADITIONAL_CHINESE, "繁體"},
      {-1, ""},
      {3, ""},
      {INT_MIN, ""},
      {INT_MAX, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Pick(kSample, c.language), c.expected) << "language " << c.language;
}

TEST(InAnyLanguage, MatchesWholeTextsOfTheTripleOnly) {
  struct Case {
    std::string_view text;
    bool expected;
  };
  // The misses are near ones: another case, a trailing space, the first half of the third text
  // ("中斷" of "中斷連線"), nothing at all, and another caption.
  const Case cases[] = {
      {"Disconnect", true}, {"断开连接", true}, {"中斷連線", true},
      {"disconnect", false}, {"Disconnect ", false}, {"中斷", false}, {"", false}, {"Connect", false},
  };
  for (const Case& c : cases) EXPECT_EQ(InAnyLanguage(kDisconnectCaption, c.text), c.expected) << c.text;
}

TEST(LanguageComboItems, AreTheLanguageNamesInIndexOrder) {
  // Indexing by the language constants ties each item's position to the value Pick takes.
  const auto& items = LanguageComboItems();
  EXPECT_EQ(items[LANGUAGE_ENGLISH], "English");
  EXPECT_EQ(items[LANGUAGE_SIMPLIFIED_CHINESE], "Simplified Chinese");
  EXPECT_EQ(items[LANGUAGE_TRADITIONAL_CHINESE], "Traditional Chinese");
}

}  // namespace
}  // namespace vexakey::texts
