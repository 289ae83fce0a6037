// The help lines of every page and language, and where each line's label goes.
// Expected texts are copied from the help tables of the three languages.
#include "vexakey/texts/help_lines.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/language.h"

namespace vexakey::texts {
namespace {

// Checks the help texts in two stages: HelpLines gives the numbered texts of a page, and
// HelpLabelFor turns one line into a label with id, place, visibility and padded text. HelpLabels
// joins both for a whole page. LoginHelpFor picks the variant of the login page from a button's
// caption. The indent flag links the stages: it is set by page and language, moves lines one to
// four down, and hides line five.
constexpr int kEn = LANGUAGE_ENGLISH;
constexpr int kCn = LANGUAGE_SIMPLIFIED_CHINESE;
constexpr int kTw = LANGUAGE_TRADITIONAL_CHINESE;

// Blank lines stay in the list with empty text, so the length of the list can't tell how many
// lines say something.
int NonEmptyLines(int page, int language, LoginHelp login) {
  int count = 0;
  for (const HelpLine& line : HelpLines(page, language, login)) count += line.text.empty() ? 0 : 1;
  return count;
}

TEST(HelpLines, FiveNumberedLinesForEveryPageAndLanguage) {
  for (int language = 0; language < kLanguageCount; ++language) {
    for (int page = 0; page < kDlgPageCount; ++page) {
      for (const LoginHelp login : {LoginHelp::kPin, LoginHelp::kSoftKey}) {
        const auto lines = HelpLines(page, language, login);
        // ASSERT, because the loop below indexes five entries and a shorter list would be read
        // past its end.
        ASSERT_EQ(lines.size(), 5u) << "page " << page << " language " << language;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].number, i + 1);
      }
    }
  }
}

// Blank lines count as missing here, so the numbers show how the languages differ: PAGE_PROVISION
// fills five lines in English and four in either Chinese text. Pages other than PAGE_LOGIN need
// just one variant, as both are the same there.
TEST(HelpLines, LinesWithTextPerPage) {
  struct Case {
    int page;
    LoginHelp login;
    int en, cn, tw;
  };
  const Case cases[] = {
      {PAGE_LOGIN, LoginHelp::kPin, 2, 2, 2},
      {PAGE_LOGIN, LoginHelp::kSoftKey, 2, 2, 2},
      {PAGE_ROUTER_LOGIN, LoginHelp::kPin, 2, 2, 2},
      {PAGE_PROVISION, LoginHelp::kPin, 5, 4, 4},
      {PAGE_CHANGE_PIN, LoginHelp::kPin, 4, 3, 3},
      {PAGE_CONNECTION, LoginHelp::kPin, 5, 4, 4},
      {PAGE_SOFTKEY_LOGIN, LoginHelp::kPin, 2, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NonEmptyLines(c.page, kEn, c.login), c.en) << "page " << c.page;
    EXPECT_EQ(NonEmptyLines(c.page, kCn, c.login), c.cn) << "page " << c.page;
    EXPECT_EQ(NonEmptyLines(c.page, kTw, c.login), c.tw) << "page " << c.page;
  }
}

TEST(HelpLines, IndentByPageAndLanguage) {
  // English indents pages 0, 1, 3 and 5; the Chinese texts every page but 3.
  struct Case {
    int page;
    bool en, cn, tw;
  };
  const Case cases[] = {
      {PAGE_LOGIN, true, true, true},           {PAGE_ROUTER_LOGIN, true, true, true},
      {PAGE_PROVISION, false, true, true},      {PAGE_CHANGE_PIN, true, false, false},
      {PAGE_CONNECTION, false, true, true},     {PAGE_SOFTKEY_LOGIN, true, true, true},
  };
  for (const Case& c : cases) {
    for (const LoginHelp login : {LoginHelp::kPin, LoginHelp::kSoftKey}) {
      // Indexed by language, so the order English, Simplified, Traditional must match the values
      // of the language constants. The flag has to be the same on every line of a page.
      const bool expected[] = {c.en, c.cn, c.tw};
      for (int language = 0; language < kLanguageCount; ++language) {
        for (const HelpLine& line : HelpLines(c.page, language, login))
          EXPECT_EQ(line.indent, expected[language]) << "page " << c.page << " language " << language;
      }
    }
  }
}

// A sentence may run on from one line to the next, so these rows fix where the text is broken as
// well as its wording.
TEST(HelpLines, SpotChecks) {
  struct Case {
    int page;
    LoginHelp login;
    int language;
    int number;
    std::string_view expected;
  };
  const Case cases[] = {
      {PAGE_LOGIN, LoginHelp::kPin, kEn, 1, ""},
      {PAGE_LOGIN, LoginHelp::kPin, kEn, 2,
       "Enter the PIN code and click \"OK\" to initial the VPN connection. You can change the"},
      {PAGE_LOGIN, LoginHelp::kSoftKey, kEn, 3,
       "set up connection with USB Key, please plug in the USB Key into yourcomputer."},
      {PAGE_LOGIN, LoginHelp::kPin, kCn, 3, "\"变更口令\"按钮。点击\"退出\"按钮，退出用户模式。"},
      {PAGE_LOGIN, LoginHelp::kSoftKey, kTw, 2,
       "可點選\"VexaSoftKey\"按鈕，進行VexaSoftKey連線，若是要進行USB連線，請將"},
      {PAGE_ROUTER_LOGIN, LoginHelp::kPin, kEn, 2,
       "Enter router's IP, user name, and password. Click \"Login\" to establish the connection"},
      {PAGE_SOFTKEY_LOGIN, LoginHelp::kPin, kEn, 3, "with router. Click \"Cancel\" to close program."},
      {PAGE_SOFTKEY_LOGIN, LoginHelp::kPin, kCn, 3, "按钮，退回上一页。"},
      // Traditional Chinese breaks pages 1 and 5 differently.
      {PAGE_ROUTER_LOGIN, LoginHelp::kPin, kTw, 2,
       "輸入路由器的IP、用戶名與密碼，按下\"登入\"進入下一個步驟。按下\"取消\"，"},
      {PAGE_ROUTER_LOGIN, LoginHelp::kPin, kTw, 3, "回到上一頁。"},
      {PAGE_SOFTKEY_LOGIN, LoginHelp::kPin, kTw, 2,
       "輸入路由器的IP、用戶名與密碼，按下\"登入\"進入下一個步驟。按下\"取消\"，回到"},
      {PAGE_SOFTKEY_LOGIN, LoginHelp::kPin, kTw, 3, "上一頁。"},
      {PAGE_PROVISION, LoginHelp::kPin, kEn, 5, "Address of Client PC that you want to bind."},
      {PAGE_PROVISION, LoginHelp::kPin, kCn, 2,
       "VexaKey的使用者。点选\"汇出\"完成叁数储存。请注意：群组用户应该先在路"},
      {PAGE_PROVISION, LoginHelp::kPin, kTw, 4, "綁定的MAC地址的PC上運行。"},
      {PAGE_CHANGE_PIN, LoginHelp::kPin, kEn, 4, "characters. The macimum length is 15 characters."},
      {PAGE_CHANGE_PIN, LoginHelp::kPin, kCn, 1, ""},
      {PAGE_CHANGE_PIN, LoginHelp::kPin, kCn, 4, "是字符串(a~z、0~9)以及特殊符号。"},
      {PAGE_CHANGE_PIN, LoginHelp::kPin, kTw, 3,
       "\"確認新密碼\"欄位再次輸入更改的新密碼。密碼長度最多15個字元，可以是字串"},
      {PAGE_CONNECTION, LoginHelp::kPin, kEn, 5, "VPN connection by clicking \"Connect\" button."},
      {PAGE_CONNECTION, LoginHelp::kPin, kCn, 2, "\"VPN连接失败\"，请连系你的网络管理员。"},
      {PAGE_CONNECTION, LoginHelp::kPin, kTw, 3,
       "連線成功後，可點擊\"中斷連線\"按鈕斷開VPN連線，並可點擊\"連線\"按鈕重新"},
  };
  for (const Case& c : cases) {
    const auto lines = HelpLines(c.page, c.language, c.login);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[static_cast<std::size_t>(c.number - 1)].text, c.expected)
        << "page " << c.page << " language " << c.language << " line " << c.number;
  }
}

// Compares whole lists. The first check needs a difference somewhere in the login page; the loop
// starts at 1 because the other pages must ignore the variant.
TEST(HelpLines, OnlyPageZeroHasASoftKeyVariant) {
  EXPECT_NE(HelpLines(PAGE_LOGIN, kEn, LoginHelp::kPin), HelpLines(PAGE_LOGIN, kEn, LoginHelp::kSoftKey));
  for (int page = 1; page < kDlgPageCount; ++page) {
    for (int language = 0; language < kLanguageCount; ++language)
      EXPECT_EQ(HelpLines(page, language, LoginHelp::kPin), HelpLines(page, language, LoginHelp::kSoftKey))
          << "page " << page << " language " << language;
  }
}

// An unknown page or language gives no lines at all, not five blank ones, and HelpLabels passes
// that on as an empty list.
TEST(HelpLines, NothingForAnUnknownPageOrLanguage) {
  EXPECT_TRUE(HelpLines(-1, kEn, LoginHelp::kPin).empty());
  EXPECT_TRUE(HelpLines(6, kEn, LoginHelp::kPin).empty());
  EXPECT_TRUE(HelpLines(PAGE_LOGIN, 3, LoginHelp::kPin).empty());
  EXPECT_TRUE(HelpLabels(PAGE_LOGIN, -1, LoginHelp::kPin).empty());
}

// The whole caption has to match. This is the text that ChangeButtonCaption keeps through a
// language change, so the help variant survives one too.
TEST(LoginHelpFor, SoftKeyOnlyWhileTheButtonReadsVexaSoftKey) {
  EXPECT_EQ(LoginHelpFor("VexaSoftKey"), LoginHelp::kSoftKey);
  EXPECT_EQ(LoginHelpFor("Change"), LoginHelp::kPin);
  EXPECT_EQ(LoginHelpFor("變更密碼"), LoginHelp::kPin);
  EXPECT_EQ(LoginHelpFor(""), LoginHelp::kPin);
}

TEST(HelpLabelFor, PlacesEachLine) {
  struct Case {
    int number;
    bool indent;
    int id;
    bool visible;
    Rect rect;
  };
  const Case cases[] = {
      {1, false, 1106, true, {32, 93, 429, 12}},  {1, true, 1106, true, {32, 99, 429, 12}},
      {2, false, 1107, true, {32, 106, 429, 12}}, {2, true, 1107, true, {32, 112, 429, 12}},
      {3, false, 1108, true, {32, 119, 429, 12}}, {3, true, 1108, true, {32, 125, 429, 12}},
      {4, false, 1109, true, {32, 132, 429, 12}}, {4, true, 1109, true, {32, 138, 429, 12}},
      {5, false, 1110, true, {32, 145, 429, 12}}, {5, true, 1110, false, {32, 145, 429, 12}},
  };
  for (const Case& c : cases) {
    const auto label = HelpLabelFor({c.number, c.indent, "x"});
    ASSERT_TRUE(label.has_value()) << "line " << c.number;
    EXPECT_EQ(label->id, c.id) << "line " << c.number;
    EXPECT_EQ(label->visible, c.visible) << "line " << c.number << " indent " << c.indent;
    EXPECT_EQ(label->rect, c.rect) << "line " << c.number << " indent " << c.indent;
  }
}

// Padding counts characters, not bytes. "上一頁。" is four characters, so 146 spaces follow and the
// result is 158 bytes long; counting its twelve bytes would add just 138. A text of 150 characters
// or more comes back unchanged.
TEST(HelpLabelFor, PadsWithSpacesTo150Characters) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string long_line(150, 'x');
  const Case cases[] = {
      {"", std::string(150, ' ')},
      {"abc", "abc" + std::string(147, ' ')},
      {"上一頁。", "上一頁。" + std::string(146, ' ')},  // four characters, twelve bytes
      {long_line, long_line},
      {long_line + "y", long_line + "y"},  // longer lines are not cut
  };
  for (const Case& c : cases) EXPECT_EQ(HelpLabelFor({2, false, c.text})->text, c.expected) << c.text;
}

TEST(HelpLabelFor, HiddenLineFiveCarriesNoText) {
  // Not even the padding remains, unlike an empty text on a visible line, which becomes 150
  // spaces.
  EXPECT_EQ(HelpLabelFor({5, true, "left over"})->text, "");
}

// The numbers just outside the range give an empty optional, so a caller must test the result
// before using it unless the number is known to be 1 to 5.
TEST(HelpLabelFor, NothingForALineOutsideOneToFive) {
  EXPECT_FALSE(HelpLabelFor({0, false, "x"}).has_value());
  EXPECT_FALSE(HelpLabelFor({6, false, "x"}).has_value());
}

// Follows whole pages through both stages, covering line five with text, line five visible but
// blank, and line five hidden.
TEST(HelpLabels, LineFiveShowsOnUnindentedPagesOnly) {
  const auto provision = HelpLabels(PAGE_PROVISION, kEn, LoginHelp::kPin);
  ASSERT_EQ(provision.size(), 5u);
  EXPECT_TRUE(provision[4].visible);
  // The sentence is 43 characters long; substr cuts off the padding behind it.
  EXPECT_EQ(provision[4].text.substr(0, 43), "Address of Client PC that you want to bind.");
  EXPECT_EQ(provision[3].rect.y, 132);

  const auto change_pin = HelpLabels(PAGE_CHANGE_PIN, kTw, LoginHelp::kPin);  // not indented
  ASSERT_EQ(change_pin.size(), 5u);
  EXPECT_TRUE(change_pin[4].visible);
  // This page has no text for line five in Traditional Chinese, yet the label is shown, so it
  // carries a full row of spaces.
  EXPECT_EQ(change_pin[4].text, std::string(150, ' '));

  const auto login = HelpLabels(PAGE_LOGIN, kEn, LoginHelp::kPin);  // indented
  ASSERT_EQ(login.size(), 5u);
  EXPECT_FALSE(login[4].visible);
  EXPECT_EQ(login[1].rect.y, 112);
  EXPECT_EQ(login[1].text.substr(0, 28), "Enter the PIN code and click");
}

}  // namespace
}  // namespace vexakey::texts
