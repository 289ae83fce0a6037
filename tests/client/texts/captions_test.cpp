// Captions of the main dialog: the table, the two main buttons by page, and the rules
// of a language change. Expected texts are copied from the dialog's text tables.
#include "vexakey/texts/captions.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vexakey/texts/dlg_page.h"

namespace vexakey::texts {
namespace {

// Checks the caption functions from the single lookup up to the full list for a language change.
// The early tests pin the tables by control, page and language, and the next two pin the rules
// that read a button's present caption as its state. The CaptionsForLanguage tests then check that
// the list combines these in a fixed order, with IdsOf and TextOf picking out ids and texts. An
// unknown control, page or language gives empty text or a shorter list, not an error.
constexpr int kEn = LANGUAGE_ENGLISH;
constexpr int kCn = LANGUAGE_SIMPLIFIED_CHINESE;
constexpr int kTw = LANGUAGE_TRADITIONAL_CHINESE;

TEST(LocalisedCaptions, CoverExactlyTheLocalisedControlsOnce) {
  const std::multiset<int> expected = {1036, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047,
                                       1048, 1049, 1059, 1070, 1073, 1074, 1094, 1095, 1097, 1102};
  std::multiset<int> ids;
  for (const ControlCaption& caption : LocalisedCaptions()) ids.insert(caption.id);
  EXPECT_EQ(ids, expected);
}

TEST(LocalisedCaptions, HaveATextInEveryLanguage) {
  for (const ControlCaption& caption : LocalisedCaptions()) {
    for (int language = 0; language < kLanguageCount; ++language)
      EXPECT_FALSE(LocalisedCaption(caption.id, language).empty()) << caption.id << " language " << language;
  }
}

TEST(LocalisedCaption, SpotChecks) {
  struct Case {
    int id;
    int language;
    std::string_view expected;
  };
  const Case cases[] = {
      {1036, kEn, "Change"},
      {1036, kCn, "变更口令"},
      {1036, kTw, "變更密碼"},
      {1040, kEn, "Pin Code : "},
      {1040, kTw, "密碼 : "},
      {1041, kCn, "  旧口令 :"},
      {1042, kTw, "  新密碼 : "},
      {1043, kEn, "Confirm New Pin Code : "},
      {1043, kTw, "          確認新密碼 : "},
      {1045, kTw, "使用者名稱 : "},
      {1048, kCn, "用户名称 : "},
      {1049, kEn, "Message : "},
      {1059, kEn, "Erase Key to Factory Default"},
      {1070, kTw, "硬體綁定"},
      {1073, kEn, "MAC1 :"},
      {1074, kCn, "MAC2地址 :"},
      {1094, kEn, "Use Auto Connect on next time"},
      {1095, kEn, "(Please Change your PIN code if this is checked)"},
      {1095, kTw, "(如果啟用此選項強烈建議變更密碼)"},
      {1097, kEn, "SSL Service Port  :"},
      {1097, kCn, "SSL服务端口  :"},
      {1097, kTw, "SSL通訊埠  :"},
      {1102, kEn, "WINS Server IP :  "},
      {1102, kCn, "WINS服务器IP :  "},
      {1102, kTw, "WINS伺服器IP :  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LocalisedCaption(c.id, c.language), c.expected) << c.id << " language " << c.language;
}

TEST(LocalisedCaption, IsEmptyForOtherControlsAndLanguages) {
  EXPECT_EQ(LocalisedCaption(1025, kEn), "");  // by page, not by id
  EXPECT_EQ(LocalisedCaption(1050, kEn), "");
  EXPECT_EQ(LocalisedCaption(1103, kEn), "");  // fixed text
  EXPECT_EQ(LocalisedCaption(1040, 3), "");
  EXPECT_EQ(LocalisedCaption(1040, -1), "");
}

TEST(FixedCaption, ByControl) {
  struct Case {
    int id;
    std::string_view expected;
  };
  const Case cases[] = {
      {1083, ""},  // last MAC edit
      {1084, "-"}, {1093, "-"},
      {1101, ""},  // last WINS edit
      {1102, ""},  // localised
      {1103, "."}, {1105, "."},
      {1106, ""},  // help line 1
      {1111, "__"}, {1116, "__"},
      {1117, ""},
      {1040, ""},  // localised
  };
  for (const Case& c : cases) EXPECT_EQ(FixedCaption(c.id), c.expected) << c.id;
}

// The connected flag changes just the action button of PAGE_CONNECTION, for example from "Connect"
// to "Disconnect"; the back button stays "Cancel". The last three rows expect both texts empty for
// a page or language out of range.
TEST(PageButtonCaptions, ByPageLanguageAndConnection) {
  struct Case {
    int page;
    int language;
    bool connected;
    ButtonCaptions expected;
  };
  const Case cases[] = {
      {PAGE_LOGIN, kEn, false, {"OK", "Exit"}},
      {PAGE_LOGIN, kCn, false, {"确认", "退出"}},
      {PAGE_LOGIN, kTw, false, {"確定", "退出"}},
      {PAGE_LOGIN, kEn, true, {"OK", "Exit"}},  // connected matters on page 4 only
      {PAGE_ROUTER_LOGIN, kEn, false, {"Login", "Cancel"}},
      {PAGE_ROUTER_LOGIN, kTw, false, {"登入", "取消"}},
      {PAGE_PROVISION, kEn, false, {"Export", "Cancel"}},
      {PAGE_PROVISION, kCn, false, {"汇出", "取消"}},
      {PAGE_PROVISION, kTw, false, {"匯出", "取消"}},
      {PAGE_CHANGE_PIN, kEn, false, {"Change", "Cancel"}},
      {PAGE_CHANGE_PIN, kCn, false, {"更改", "取消"}},
      {PAGE_CHANGE_PIN, kTw, true, {"變更", "取消"}},
      {PAGE_CONNECTION, kEn, false, {"Connect", "Cancel"}},
      {PAGE_CONNECTION, kCn, false, {"进行连结", "取消"}},
      {PAGE_CONNECTION, kTw, false, {"連線", "取消"}},
      {PAGE_CONNECTION, kEn, true, {"Disconnect", "Cancel"}},
      {PAGE_CONNECTION, kCn, true, {"断开连接", "取消"}},
      {PAGE_CONNECTION, kTw, true, {"中斷連線", "取消"}},
      {PAGE_SOFTKEY_LOGIN, kEn, false, {"Login", "Cancel"}},
      {PAGE_SOFTKEY_LOGIN, kCn, false, {"登入", "取消"}},
      {-1, kEn, false, {"", ""}},
      {6, kEn, false, {"", ""}},
      {PAGE_LOGIN, 3, false, {"", ""}},
  };
  for (const Case& c : cases) {
    const ButtonCaptions got = PageButtonCaptions(c.page, c.language, c.connected);
    EXPECT_EQ(got.action, c.expected.action) << "page " << c.page << " language " << c.language;
    EXPECT_EQ(got.back, c.expected.back) << "page " << c.page << " language " << c.language;
  }
}

// The present caption is the state here: "VexaSoftKey" is kept whatever the language, and other
// text gives way to the new language's caption of 1036. The match is case-sensitive, so
// "vexasoftkey" becomes "Change".
TEST(ChangeButtonCaption, KeepsTheSoftKeyCaptionElseChangeOfTheNewLanguage) {
  struct Case {
    std::string_view current;
    int language;
    std::string_view expected;
  };
  const Case cases[] = {
      {"VexaSoftKey", kEn, "VexaSoftKey"},
      {"VexaSoftKey", kCn, "VexaSoftKey"},
      {"VexaSoftKey", kTw, "VexaSoftKey"},
      {"變更密碼", kEn, "Change"},
      {"Change", kCn, "变更口令"},
      {"变更口令", kTw, "變更密碼"},
      {"", kTw, "變更密碼"},  // start-up: the template's caption
      {"vexasoftkey", kEn, "Change"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeButtonCaption(c.current, c.language), c.expected) << c.current;
}

TEST(ConnectionButtonCaption, ConnectOrCancelInAnyLanguageStaysSoElseDisconnect) {
  struct Case {
    std::string_view current;
    int language;
    std::string_view expected;
  };
  const Case cases[] = {
      {"Connect", kTw, "連線"},
      {"进行连结", kEn, "Connect"},
      {"連線", kCn, "进行连结"},
      {"Disconnect", kCn, "断开连接"},
      {"断开连接", kTw, "中斷連線"},
      {"中斷連線", kEn, "Disconnect"},
      {"Cancel", kTw, "取消"},  // while a connect runs
      {"取消", kEn, "Cancel"},
      {"", kEn, "Disconnect"},
      {"connect", kEn, "Disconnect"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConnectionButtonCaption(c.current, c.language), c.expected) << c.current;
}

// Keeps order and duplicates, so comparing two results also checks the sequence.
std::vector<int> IdsOf(const std::vector<Caption>& captions) {
  std::vector<int> ids;
  for (const Caption& caption : captions) ids.push_back(caption.id);
  return ids;
}

// Returns the first match. A missing id is reported with ADD_FAILURE, which, unlike ASSERT, is
// allowed in a function that returns a value; the test then goes on with an empty view.
std::string_view TextOf(const std::vector<Caption>& captions, int id) {
  for (const Caption& caption : captions)
    if (caption.id == id) return caption.text;
  ADD_FAILURE() << "no caption for " << id;
  return {};
}

TEST(CaptionsForLanguage, SetsTheControlsInOrderThenTheTwoButtons) {
  const std::vector<int> expected = {1036, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049,
                                     1059, 1070, 1094, 1073, 1074, 1095, 1097, 1102, 1025, 1026};
  for (int page = 0; page < kDlgPageCount; ++page)
    EXPECT_EQ(IdsOf(CaptionsForLanguage({page, "Change", "OK"}, kEn)), expected) << "page " << page;
}

TEST(CaptionsForLanguage, EveryCaptionHasText) {
  for (int language = 0; language < kLanguageCount; ++language) {
    // PAGE_CONNECTION is used so that the list also takes 1025 through the connect or disconnect
    // rule.
    for (const Caption& caption : CaptionsForLanguage({PAGE_CONNECTION, "Change", "Connect"}, language))
      EXPECT_FALSE(caption.text.empty()) << caption.id << " language " << language;
  }
}

TEST(CaptionsForLanguage, StartUpGetsTheTraditionalLoginCaptions) {
  // Both present captions are empty, as before any text was set. Empty is not "VexaSoftKey", so
  // 1036 gets its ordinary caption, and on PAGE_LOGIN the text of 1025 plays no part.
  const auto captions = CaptionsForLanguage({PAGE_LOGIN, "", ""}, kStartLanguage);
  EXPECT_EQ(TextOf(captions, 1036), "變更密碼");
  EXPECT_EQ(TextOf(captions, 1040), "密碼 : ");
  EXPECT_EQ(TextOf(captions, 1094), "下次使用自動連線");
  EXPECT_EQ(TextOf(captions, 1025), "確定");
  EXPECT_EQ(TextOf(captions, 1026), "退出");
}

TEST(CaptionsForLanguage, KeepsTheStateOfPageFourAndOfTheSoftKeyButton) {
  struct Case {
    // Filled in the order page, present caption of 1036, present caption of 1025. In the first
    // row, switching to English keeps "VexaSoftKey" and turns "中斷連線" into "Disconnect", because it
    // is no connect word.
    DialogCaptionState state;
    int language;
    std::string_view caption_1036;
    std::string_view caption_1025;
    std::string_view caption_1026;
  };
  const Case cases[] = {
      {{PAGE_CONNECTION, "VexaSoftKey", "中斷連線"}, kEn, "VexaSoftKey", "Disconnect", "Cancel"},
      {{PAGE_CONNECTION, "Change", "Disconnect"}, kCn, "变更口令", "断开连接", "取消"},
      {{PAGE_CONNECTION, "變更密碼", "連線"}, kEn, "Change", "Connect", "Cancel"},
      {{PAGE_CONNECTION, "VexaSoftKey", "Connect"}, kTw, "VexaSoftKey", "連線", "取消"},
      // off page 4 the current caption of 1025 does not matter
      {{PAGE_CHANGE_PIN, "Change", "Disconnect"}, kTw, "變更密碼", "變更", "取消"},
      {{PAGE_SOFTKEY_LOGIN, "VexaSoftKey", "Login"}, kCn, "VexaSoftKey", "登入", "取消"},
  };
  for (const Case& c : cases) {
    const auto captions = CaptionsForLanguage(c.state, c.language);
    EXPECT_EQ(TextOf(captions, 1036), c.caption_1036) << "page " << c.state.page;
    EXPECT_EQ(TextOf(captions, 1025), c.caption_1025) << "page " << c.state.page;
    EXPECT_EQ(TextOf(captions, 1026), c.caption_1026) << "page " << c.state.page;
  }
}

// An empty list leaves a caller nothing to set, so the captions on screen stay as they are.
TEST(CaptionsForLanguage, ChangesNothingForALanguageOutsideTheThree) {
  EXPECT_TRUE(CaptionsForLanguage({PAGE_LOGIN, "Change", "OK"}, 3).empty());
  EXPECT_TRUE(CaptionsForLanguage({PAGE_LOGIN, "Change", "OK"}, -1).empty());
}

TEST(CaptionsForLanguage, LeavesTheButtonsOfAnUnknownPageAlone) {
  const auto ids = IdsOf(CaptionsForLanguage({7, "Change", "OK"}, kEn));
  EXPECT_EQ(ids.size(), 19u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1025), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1026), 0);
}

}  // namespace
}  // namespace vexakey::texts
