// The administrator edition's pages, driven by control id: the way from the PIN page to
// the router login and the group page and back, the workers' requests 13 and 14, and the
// MAC octet and WINS byte edits with their focus moves.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <future>
#include <string>
#include <vector>

#include "dialog_controls.h"
#include "dialog_fixture.h"
#include "vexakey/admin/admin_worker_dialog.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/help_lines.h"
#include "vexakey/worker/worker_protocol.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;

class AdminPagesTest : public DialogTest {
 protected:
  void StartOnRouterLogin() {
    tokens.InsertKey("key", 0);
    Start(kAdminEdition);
    dialog->OnSelLanguage(0);
    Type(1007, "5937");
    Click(1025);
  }

  // Request 14 with 1 as the group list worker makes it, with `groups` fetched.
  void ShowGroupPage(const std::vector<std::string>& groups) {
    // The session has to hold the groups before the request, as the page takes its list from
    // there.
    features.admin_session.groups = groups;
    dialog->ProvisionPage(vexakey::admin::kShowGroupPage);
  }

  // The cast is unchecked, so the id must be that of a line edit; Combo has the same rule for
  // combo boxes.
  QLineEdit* Edit(int id) const { return static_cast<QLineEdit*>(dialog->Control(id)); }
  QComboBox* Combo(int id) const { return static_cast<QComboBox*>(dialog->Control(id)); }

  // Keys typed into the edit, as the user types them (each one a text change).
  void Keys(int id, const char* keys) { QTest::keyClicks(Edit(id), keys); }
  // Sends the event alone without moving the focus, so the focus widget stays the same unless the
  // dialog moves it.
  void Leave(int id) {
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(Edit(id), &out);
  }
  // Returns 0 when the focus is on a control that is not in the list, so a test about another
  // control has to add its id here.
  int Focused() const {
    for (const int id : {1071, 1075, 1027, 1078, 1080, 1082, 1072, 1076, 1077, 1079, 1081, 1083, 1098, 1099, 1100,
                         1101, 1007, 1008, 1011}) {
      if (dialog->focusWidget() == dialog->Control(id)) return id;
    }
    return 0;
  }
  // The first test keeps an empty edit, where both texts are equal, from counting as selected.
  bool AllSelected(int id) const { return Edit(id)->hasSelectedText() && Edit(id)->selectedText() == Edit(id)->text(); }
};

// The group page's controls lie between the help area and the main buttons with room to
// spare on both sides, and none covers another.
TEST_F(AdminPagesTest, TheGroupPageHasRoomBetweenTheHelpAreaAndTheButtons) {
  constexpr int kRoom = 6;  // pixels at least
  StartOnRouterLogin();
  Click(1025);
  ShowGroupPage({"Sales"});
  const vexakey::texts::Rect& help = vexakey::texts::kHelpArea;
  const int buttons_top = std::min(dialog->Control(1025)->geometry().top(), dialog->Control(1026)->geometry().top());
  std::vector<std::pair<int, QRect>> shown;
  for (const int id : PageControls(texts::PAGE_PROVISION, true)) {
    ASSERT_TRUE(Shown(id)) << id;
    const QRect rect = dialog->Control(id)->geometry();
    shown.emplace_back(id, rect);
    EXPECT_GE(rect.top(), help.y + help.height + kRoom) << id;
    EXPECT_LE(rect.bottom() + kRoom, buttons_top) << id;
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      EXPECT_FALSE(shown[i].second.intersects(shown[j].second)) << shown[i].first << " and " << shown[j].first;
    }
  }
}

TEST_F(AdminPagesTest, ThePinPageLeadsToTheRouterLoginAndCancelLeadsBack) {
  StartOnRouterLogin();
  EXPECT_EQ(g_nPage, texts::PAGE_ROUTER_LOGIN);
  EXPECT_TRUE(features.Called("GetAdapterList"));
  EXPECT_EQ(Text(1025), "Login");
  EXPECT_EQ(Text(1026), "Cancel");
  EXPECT_TRUE(Shown(1008) && Shown(1009) && Shown(1010));
  EXPECT_FALSE(Shown(1007));
  EXPECT_EQ(Text(1007), "5937");  // each export verifies it again
  // Its own work folder, apart from the user edition's: both may run at once.
  EXPECT_EQ(QDir::currentPath().toStdString(), user_folders.WorkFolder("VexaKeyAdmin").string());

  Click(1025);
  EXPECT_TRUE(features.Called("StartGroupListWorker"));
  EXPECT_EQ(features.admin_session.reader, tokens.ReaderName(0));

  ShowGroupPage({"Sales", "Service"});
  EXPECT_EQ(g_nPage, texts::PAGE_PROVISION);
  EXPECT_EQ(Text(1025), "Export");
  ASSERT_EQ(Combo(1002)->count(), 2);
  EXPECT_EQ(Text(1002), "Sales");
  EXPECT_EQ(Combo(1002)->itemText(1), "Service");
  EXPECT_EQ(Text(1096), "443");
  EXPECT_EQ(Text(1071), "00");  // the octet edits start as zeros
  EXPECT_EQ(Text(1098), "0");
  EXPECT_EQ(Combo(1096)->itemText(1), "10443");
  for (const int id : {1011, 1070, 1071, 1083, 1096, 1098, 1101}) EXPECT_TRUE(Shown(id)) << id;
  EXPECT_FALSE(Shown(1008));

  ShowGroupPage({"Support"});  // a second fetch replaces the list
  ASSERT_EQ(Combo(1002)->count(), 1);
  EXPECT_EQ(Text(1002), "Support");

  Click(1026);
  EXPECT_EQ(g_nPage, texts::PAGE_ROUTER_LOGIN);
  EXPECT_TRUE(features.Called("UpdateTrayIcon 5"));
  Click(1026);
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  EXPECT_EQ(process_ends, 0);
}

TEST_F(AdminPagesTest, TheThirdWrongPinEndsWithoutErasingTheKey) {
  tokens.InsertKey("key", 0);
  features.results["LoginWithPin"] = FeatureResult::kFailure;  // no PIN checked: nothing counts
  Start(kAdminEdition);
  for (int i = 0; i < 3; ++i) Click(1025);
  EXPECT_EQ(process_ends, 0);
  features.results["LoginWithPin"] = FeatureResult::kRefused;
  for (int i = 0; i < 3; ++i) {
    Click(1025);
    EXPECT_FALSE(features.last_login_warned) << i;  // no erase to warn of
  }
  EXPECT_EQ(process_ends, 1);
  EXPECT_FALSE(features.Called("EraseKeyToFactory"));
}

TEST_F(AdminPagesTest, PageZeroShowsTheAdministratorHelp) {
  tokens.InsertKey("key", 0);
  Start(kAdminEdition);
  dialog->OnSelLanguage(0);
  EXPECT_EQ(Text(1106).rfind("Enter the PIN code and click \"OK\" to continue the program.", 0), 0u) << Text(1106);
  EXPECT_TRUE(Shown(1059));
  EXPECT_FALSE(Shown(1094));
}

TEST_F(AdminPagesTest, RequestThirteenCopiesThePagesIntoTheSession) {
  StartOnRouterLogin();
  Type(1008, "192.0.2.1");
  Type(1009, "admin");
  Type(1010, "Adm1nPass");
  dialog->ReadFields(vexakey::admin::kLoginPage);
  EXPECT_EQ(features.admin_session.login.address, "192.0.2.1");
  EXPECT_EQ(features.admin_session.login.user_name, "admin");
  EXPECT_EQ(features.admin_session.login.password, "Adm1nPass");

  ShowGroupPage({"Sales", "Service"});
  // Index 1 is not the initial choice in either list, so the values checked below must come from
  // the selection.
  Combo(1002)->setCurrentIndex(1);
  Combo(1096)->setCurrentIndex(1);
  Type(1011, "alice-pc");
  Tick(1070, true);
  // The ids of the second address in octet order. They are not consecutive, because ids of the
  // first address lie between them.
  const std::array<int, 6> mac2 = {1072, 1076, 1077, 1079, 1081, 1083};
  const std::array<const char*, 6> octets = {"00", "1A", "2B", "3C", "4D", "5F"};
  // Only these six are set; the first address keeps the zeros it started with and so counts as not
  // bound.
  for (std::size_t i = 0; i < mac2.size(); ++i) Type(mac2[i], octets[i]);
  // The four edits are joined in id order: 10, 0, 0 and 9 give 10.0.0.9.
  for (const auto& [id, text] : {std::pair{1098, "10"}, {1099, "0"}, {1100, "0"}, {1101, "9"}}) Type(id, text);
  dialog->ReadFields(vexakey::admin::kGroupPage);
  const vexakey::provision::GroupPageValues& page = features.admin_session.page;
  EXPECT_EQ(page.group_name, "Service");
  EXPECT_EQ(page.host_name, "alice-pc");
  EXPECT_EQ(page.ssl_port, vexakey::provision::SslPort::k10443);
  // Only MAC2 bound: it moves into MAC1.
  EXPECT_EQ(page.mac_binding.Parameter(), "1&mac1=00-1A-2B-3C-4D-5F");
  EXPECT_EQ(page.mac_binding.mac2, "00-00-00-00-00-00");
  EXPECT_EQ(vexakey::provision::WinsText(page.wins_server), "10.0.0.9");

  Tick(1070, false);  // binding off: nothing bound, whatever the edits hold
  dialog->ReadFields(vexakey::admin::kGroupPage);
  EXPECT_EQ(page.mac_binding.Parameter(), "0");
}

// One row of the table below: keys typed into one edit, and the message, focus and text expected
// afterwards.
struct OctetCase {
  const char* name;
  int edit;
  const char* keys;
  bool leave;               // the edit loses the focus after the keys
  const char* message;      // "" when none
  int focus;                // the edit that has the focus afterwards
  const char* text;         // the typed edit's text afterwards
};

// GoogleTest finds this by its argument type and prints the row's name in place of the struct's
// raw bytes.
void PrintTo(const OctetCase& c, std::ostream* os) { *os << c.name; }

class OctetEditTest : public AdminPagesTest, public ::testing::WithParamInterface<OctetCase> {};

constexpr const char* kMacMessage = "The MAC Address is out of range [00~ff] !";
constexpr const char* kIpMessage = "The IP Address is out of range [0~255] !";

TEST_P(OctetEditTest, CheckedAsTheGroupPageDoes) {
  const OctetCase& c = GetParam();
  StartOnRouterLogin();
  ShowGroupPage({"Sales"});
  // The edit starts with zeros, and the typed keys would be added to them.
  Edit(c.edit)->clear();
  Edit(c.edit)->setFocus();
  Keys(c.edit, c.keys);
  if (c.leave) Leave(c.edit);
  // Compares the whole list of boxes, so a row without a message also proves that none appeared,
  // and one with a message that it appeared once.
  EXPECT_EQ(boxes.texts, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  EXPECT_EQ(Focused(), c.focus);
  EXPECT_EQ(Text(c.edit), c.text);
  // Refused text stays but is selected, so the next key typed replaces it.
  if (c.message[0]) {
    EXPECT_TRUE(AllSelected(c.edit));
  }
}

// For example, the first row types 1a into 1071: the second digit completes the octet, the text
// becomes 1A and the focus moves to 1075. WINS edits move on after three digits, so a single 5
// stays put until the edit is left. Rows that leave an edit expect the focus on it still, since
// Leave sends only the event.
const OctetCase kOctetCases[] = {
    {"SecondDigitMovesOn", 1071, "1a", false, "", 1075, "1A"},
    {"LastOfMac1MovesToMac2", 1082, "ff", false, "", 1072, "FF"},
    {"LastOctetStays", 1083, "0b", false, "", 1083, "0B"},
    {"OneDigitLeftBecomesTwo", 1075, "a", true, "", 1075, "0A"},
    {"EmptyLeftBecomesZeros", 1075, "", true, "", 1075, "00"},
    {"NotHexIsRefused", 1027, "zz", false, kMacMessage, 1027, "zz"},
    {"WinsThirdDigitMovesOn", 1098, "192", false, "", 1099, "192"},
    {"WinsZerosBecomeZero", 1099, "000", false, "", 1100, "0"},
    {"WinsLeadingZeroDropped", 1100, "007", false, "", 1101, "7"},
    {"WinsLastStays", 1101, "254", false, "", 1101, "254"},
    {"WinsOver255IsRefused", 1098, "256", false, kIpMessage, 1098, "256"},
    {"WinsShortLeftIsChecked", 1099, "5", true, "", 1099, "5"},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(GroupPage, OctetEditTest, ::testing::ValuesIn(kOctetCases),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(AdminPagesTest, ExportChecksEveryOctetBeforeTheWorkerStarts) {
  StartOnRouterLogin();
  ShowGroupPage({"Sales"});
  // Octets are checked in order: 1071 comes before this one and is expected to be in its two-digit
  // form when the check stops here.
  Type(1078, "g1");  // set without typing: only the Export's check sees it
  Click(1025);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{kMacMessage});
  EXPECT_EQ(Focused(), 1078);
  EXPECT_TRUE(AllSelected(1078));
  EXPECT_EQ(Text(1071), "00");  // the octets before it were rewritten
  EXPECT_FALSE(features.Called("StartUserConfWorker"));

  // A single digit is accepted and padded to 07. The worker had not been started before, so the
  // call found below comes from this second click.
  Type(1078, "7");
  Click(1025);
  EXPECT_EQ(Text(1078), "07");
  EXPECT_TRUE(features.Called("StartUserConfWorker"));
}

TEST_F(AdminPagesTest, AFailedPinCheckBeforeAnExportReturnsToThePinPage) {
  StartOnRouterLogin();
  ShowGroupPage({"Sales"});
  features.results["LoginWithPin"] = FeatureResult::kFailure;
  dialog->ProvisionPage(vexakey::admin::kVerifyPinAgain);
  EXPECT_TRUE(features.admin_session.pin_failed);
  EXPECT_EQ(g_nPage, texts::PAGE_LOGIN);
  EXPECT_TRUE(Shown(1007));
  EXPECT_FALSE(Shown(1002));
  EXPECT_TRUE(features.Called("UpdateTrayIcon 5"));

  features.results.erase("LoginWithPin");
  dialog->ProvisionPage(vexakey::admin::kVerifyPinAgain);
  EXPECT_FALSE(features.admin_session.pin_failed);
}

TEST_F(AdminPagesTest, AfterAnExportNoEndsTheProgramAndYesKeepsThePage) {
  StartOnRouterLogin();
  ShowGroupPage({"Sales"});
  boxes.answers.push_back(true);
  dialog->ProvisionPage(vexakey::admin::kAskExportAnother);
  EXPECT_EQ(process_ends, 0);
  EXPECT_EQ(g_nPage, texts::PAGE_PROVISION);
  dialog->ProvisionPage(vexakey::admin::kAskExportAnother);  // unscripted: No
  EXPECT_EQ(process_ends, 1);
  const std::string question = "Successed in exporting account data to USB key.\r\nExport another USB key?";
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{question, question}));  // once answered Yes, once No
}

TEST_F(AdminPagesTest, RequestsOneAndTwoSwitchTheGroupPage) {
  StartOnRouterLogin();
  ShowGroupPage({"Sales"});
  dialog->DisableButtons(vexakey::admin::kGroupPage);
  // Both loops use the same ids, so the second one shows the controls coming back from the
  // disabled state, not just their initial state.
  for (const int id : {1025, 1026, 1002, 1011, 1070, 1071, 1083, 1096, 1098, 1101}) EXPECT_FALSE(Enabled(id)) << id;
  dialog->EnableButtons(vexakey::admin::kGroupPage);
  for (const int id : {1025, 1026, 1002, 1011, 1070, 1071, 1083, 1096, 1098, 1101}) EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(AdminPagesTest, TheConnectionsMessagesDoNothingThere) {
  StartOnRouterLogin();  // the current directory is the work folder now
  for (const int message : {vexakey::worker::WM_VPN_RESULT, vexakey::worker::WM_TOKEN_CHALLENGE}) {
    QCoreApplication::postEvent(dialog.get(), new vexakey::worker::DialogMessageEvent(message, 1, 0));
  }
  QCoreApplication::processEvents();
  dialog->AppendMessage("a line", 0);
  EXPECT_FALSE(features.Called("OnVpnResult 1"));
  EXPECT_FALSE(features.Called("AnswerChallenge"));
  EXPECT_FALSE(std::filesystem::exists(user_folders.LogFile()));
  EXPECT_FALSE(std::filesystem::exists("Vexakey.txt"));
  EXPECT_EQ(g_nPage, texts::PAGE_ROUTER_LOGIN);
}

}  // namespace
}  // namespace client_test
