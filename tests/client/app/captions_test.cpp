// Captions and help lines after language changes, on every page of the user edition.
#include <QComboBox>

#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include <ostream>

#include "dialog_fixture.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;

// One row is a page state to reach and the button captions it must then show. Both arrays are
// indexed by the number given to OnSelLanguage: 0 English, 1 Simplified Chinese, 2 Traditional
// Chinese.
struct PageCase {
  const char* name;
  bool token;
  std::vector<int> clicks;  // from the login page
  bool connected;           // 1025 reads "Disconnect"
  int page;
  // 1025 / 1026 in English, Simplified and Traditional Chinese.
  std::array<const char*, 3> action;
  std::array<const char*, 3> back;
};

// Test names show the case's name, not its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

const PageCase kPages[] = {
    {"Login", true, {}, false, texts::PAGE_LOGIN, {"OK", "确认", "確定"}, {"Exit", "退出", "退出"}},
    {"ChangePin", true, {1036}, false, texts::PAGE_CHANGE_PIN, {"Change", "更改", "變更"}, {"Cancel", "取消", "取消"}},
    {"Connect", true, {1025}, false, texts::PAGE_CONNECTION, {"Connect", "进行连结", "連線"}, {"Cancel", "取消", "取消"}},
    {"Disconnect", true, {1025}, true, texts::PAGE_CONNECTION, {"Disconnect", "断开连接", "中斷連線"},
     {"Cancel", "取消", "取消"}},
    {"SoftKey", false, {1036}, false, texts::PAGE_SOFTKEY_LOGIN, {"Login", "登入", "登入"}, {"Cancel", "取消", "取消"}},
};

class CaptionTest : public DialogTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(CaptionTest, ButtonsAndLabelsFollowEveryLanguage) {
  const PageCase& c = GetParam();
  if (c.token) tokens.InsertKey("key", 0);
  Start();
  for (const int id : c.clicks) Click(id);
  if (c.connected) dialog->SetCaptions(3);
  ASSERT_EQ(g_nPage, c.page);
  const std::array<const char*, 3> pin_label = {"Pin Code : ", "口令 : ", "密碼 : "};
  const std::array<const char*, 3> change = {"Change", "变更口令", "變更密碼"};
  for (const int language : {0, 1, 2, 0}) {
    dialog->OnSelLanguage(language);
    const auto i = static_cast<std::size_t>(language);
    EXPECT_EQ(Text(1025), c.action[i]) << language;
    EXPECT_EQ(Text(1026), c.back[i]) << language;
    EXPECT_EQ(Text(1040), pin_label[i]) << language;
    EXPECT_EQ(Text(1036), c.token ? change[i] : "VexaSoftKey") << language;
    EXPECT_EQ(Text(1050), (std::array<const char*, 3>{"English", "Simplified Chinese", "Traditional Chinese"}[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, CaptionTest, ::testing::ValuesIn(kPages),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(DialogTest, StartsInTraditionalChineseWithTheVersionLabel) {
  tokens.InsertKey("key", 0);
  Start();
  EXPECT_EQ(g_nLanguage, 2);
  EXPECT_EQ(Text(1025), "確定");
  EXPECT_EQ(Text(1094), "下次使用自動連線");
  EXPECT_EQ(Text(1061), "v3.0.8");
  // Right-aligned at 463, 30 pixels by the width table, wider only if the font needs it.
  const QRect version = dialog->Control(1061)->geometry();
  EXPECT_EQ(version.x() + version.width(), 463);
  EXPECT_EQ(version.y(), 345);
  EXPECT_EQ(version.height(), 12);
  EXPECT_GE(version.width(), 30);
  EXPECT_GE(version.width(), dialog->Control(1061)->fontMetrics().horizontalAdvance("v3.0.8"));
  EXPECT_EQ(dialog->windowTitle().toStdString(), "VexaKEY Security");
  EXPECT_FALSE(Shown(1059));  // the erase button stays hidden in this edition
  EXPECT_TRUE(dialog->Control(1029)->isHidden());
}

struct HelpCase {
  const char* name;
  bool token;
  std::vector<int> clicks;
  int language;
  int label;
  const char* starts_with;
};

// Test names show the case's name, not its bytes.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

const HelpCase kHelp[] = {
    {"PinEnglish", true, {}, 0, 1107, "Enter the PIN code and click \"OK\" to initial the VPN connection."},
    {"SoftKeyEnglish", false, {}, 0, 1107, "Please click the button \"VexaSoftKey\" to set up connect"},
    {"PinTraditional", true, {}, 2, 1108, "\"變更密碼\"按鈕。按下\"退出\"按鈕，退出此程式。"},
    {"ChangePinSimplified", true, {1036}, 1, 1107, "在\"旧口令\"栏位输入现在使用的口令"},
    {"ConnectionEnglish", true, {1025}, 0, 1110, "VPN connection by clicking \"Connect\" button."},
    {"SoftKeyPageTraditional", false, {1036}, 2, 1108, "上一頁。"},
};

class HelpTest : public DialogTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTest, LinesOfThePageAndLanguage) {
  const HelpCase& c = GetParam();
  if (c.token) tokens.InsertKey("key", 0);
  Start();
  for (const int id : c.clicks) Click(id);
  dialog->OnSelLanguage(c.language);
  const std::string line = Text(c.label);
  EXPECT_EQ(line.rfind(c.starts_with, 0), 0u) << line;
  EXPECT_TRUE(Shown(c.label));
  EXPECT_EQ(Text(1111), "__");
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpTest, ::testing::ValuesIn(kHelp),
                         [](const auto& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace client_test
