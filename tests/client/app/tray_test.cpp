// The tray icon's states and menus 195 and 184 as the dialog's state makes them, the
// About box in each language, and a window that stays reachable on a desktop without a
// tray.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <fstream>

#include "about_box.h"
#include "dialog_fixture.h"
#include "tray/tray_icons.h"
#include "tray/tray_model.h"
#include "vexakey/app/message_boxes.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/worker/worker_protocol.h"

namespace client_test {
namespace {

using vexakey::app::MenuItem;
using vexakey::app::MenuState;
using vexakey::app::TrayChange;
using vexakey::app::TrayUpdate;

TEST(TrayIcon, EveryOperationWithItsIconTipAndBalloon) {
  struct Case {
    int operation;
    int language;
    TrayUpdate expected;
  };
  const Case cases[] = {
      {vexakey::worker::TRAY_ADD, 0, {TrayChange::kAdd, 198, "Status: Disconnected", std::nullopt}},
      {vexakey::worker::TRAY_ADD, 1, {TrayChange::kAdd, 198, "状态: 未连线", std::nullopt}},
      {vexakey::worker::TRAY_ADD, 2, {TrayChange::kAdd, 198, "狀態: 未連線", std::nullopt}},
      {vexakey::worker::TRAY_DELETE, 0, {TrayChange::kDelete, 0, "", std::nullopt}},
      {vexakey::worker::TRAY_CONNECTED, 0, {TrayChange::kModify, 196, "Status: Connected", "Status: Connected"}},
      {vexakey::worker::TRAY_DISCONNECTED, 1, {TrayChange::kModify, 198, "状态: 未连线", "状态: 未连线"}},
      {vexakey::worker::TRAY_IDLE, 2, {TrayChange::kModify, 198, "狀態: 未連線", std::nullopt}},  // no balloon
      {vexakey::worker::TRAY_LINK_FAIL, 2, {TrayChange::kModify, 198, "狀態: 未連線", "狀態: 連線失敗"}},
      {7, 0, {TrayChange::kNone, 0, "", std::nullopt}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vexakey::app::TrayUpdateFor(c.operation, c.language), c.expected) << c.operation;
}

// Each picture is drawn once and kept: the kept one must be the picture asked for.
TEST(TrayIcon, TheWindowIconIsTheNotConnectedPictureAndConnectedIsAnother) {
  const QImage window = vexakey::app::WindowIcon().pixmap(32).toImage();
  for (int round = 0; round < 2; ++round) {  // drawn, then kept
    EXPECT_EQ(vexakey::app::TrayIcon(vexakey::app::kTrayIconNormal).pixmap(32).toImage(), window) << round;
    EXPECT_NE(vexakey::app::TrayIcon(vexakey::app::kTrayIconConnected).pixmap(32).toImage(), window) << round;
  }
  EXPECT_EQ(vexakey::app::TrayIcon(vexakey::app::kTrayIconConnected).availableSizes().size(), 6);
}

// The menu as "id:text" lines, "-" for a separator, "[x]" for a check mark, "(grey)" for
// an item that does nothing.
std::vector<std::string> Lines(const std::vector<MenuItem>& menu) {
  // Flattening the menu to strings lets a test state order, ids, texts and marks in one
  // comparison, and a failure prints the whole menu.
  std::vector<std::string> lines;
  for (const MenuItem& item : menu) {
    // A separator is reduced to "-" before its other fields are read, so an id or text on it
    // cannot affect a test.
    if (item.separator) {
      lines.push_back("-");
      continue;
    }
    std::string line = std::to_string(item.id) + ":" + item.text;
    if (item.checked) line += " [x]";
    if (!item.enabled) line += " (grey)";
    lines.push_back(line);
  }
  return lines;
}

TEST(TrayMenu, TheConnectionPageWithAutoConnectTicked) {
  const MenuState state{.language = 0, .action_caption = "Disconnect", .page = vexakey::texts::PAGE_CONNECTION,
                        .auto_connect = true};
  EXPECT_EQ(Lines(vexakey::app::TrayMenu(state)),
            (std::vector<std::string>{"32775:About", "32796:Show log", "-", "32793:Disable Auto Connect",
                                      "32776:Start with login", "32774:Open",
                                      "32777:Return to Main Page", "32778:Disconnect", "-", "32773:Exit"}));
}

TEST(TrayMenu, PreparationRulesByState) {
  struct Case {
    const char* name;
    MenuState state;
    std::vector<std::string> changed;  // the lines from "Start with login" to Connect
  };
  const Case cases[] = {
      {"page 0: OK reads Connect, return greyed with its re-login form",
       {.language = 0, .action_caption = "OK", .page = vexakey::texts::PAGE_LOGIN},
       {"32776:Start with login", "32774:Open", "0:Return to Main Page and re-login (grey)",
        "32778:Connect"}},
      {"a worker running: Connect and return greyed",
       {.language = 2, .action_caption = "連線", .action_enabled = false, .back_enabled = false,
        .page = vexakey::texts::PAGE_CONNECTION},
       {"32788:登入時啟動", "32792:開啟", "0:重新登錄 (grey)", "0:連線 (grey)"}},
      {"start with login on: checked",
       {.language = 1, .action_caption = "进行连结", .page = vexakey::texts::PAGE_CONNECTION, .auto_run = true},
       {"32782:登录时启动 [x]", "32783:打开", "32784:重新登录", "32785:进行连结"}},
      {"page 2 of the administrator edition",
       {.language = 0, .action_caption = "Export", .page = vexakey::texts::PAGE_PROVISION},
       {"32776:Start with login", "32774:Open", "32777:Return to Privilege Mode",
        "32778:Export"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(vexakey::app::TrayMenu(c.state));
    const auto after_separator = std::find(lines.begin(), lines.end(), "-") + 1;
    EXPECT_EQ(std::vector<std::string>(after_separator, lines.end() - 2), c.changed) << c.name;
  }
}

TEST(TrayMenu, EveryIdOfBothMenusRunsItsCommandInAnyLanguage) {
  using vexakey::app::MenuCommand;
  EXPECT_EQ(vexakey::app::CommandOf(32780), MenuCommand::kAbout);  // window menu, Simplified
  EXPECT_EQ(vexakey::app::CommandOf(65535), MenuCommand::kAbout);  // window menu, English and Traditional
  EXPECT_EQ(vexakey::app::CommandOf(32794), MenuCommand::kDisableAutoConnect);
  EXPECT_EQ(vexakey::app::CommandOf(32790), MenuCommand::kConnect);
  EXPECT_EQ(vexakey::app::CommandOf(32791), MenuCommand::kExit);
  for (const int show_log : {32796, 32797, 32798}) EXPECT_EQ(vexakey::app::CommandOf(show_log), MenuCommand::kShowLog);
  EXPECT_EQ(vexakey::app::CommandOf(0), std::nullopt);  // a greyed item
  EXPECT_EQ(vexakey::app::WindowMenu(1, true), (std::vector<MenuItem>{{32780, "关于"}, {32797, "显示日志"}}));
  EXPECT_EQ(vexakey::app::WindowMenu(1, false), (std::vector<MenuItem>{{32780, "关于"}}));  // no log to show
}

TEST(AboutBox, VersionRightsAndOkInEachLanguage) {
  const std::tuple<int, const char*, const char*> cases[] = {
      {0, "VPN Client Version 3.0-RC8", "OK"},
      {1, "VPN 客户端版本 3.0-RC8", "确认"},
      {2, "VPN 客戶端版本 3.0-RC8", "確認"},
  };
  for (const auto& [language, version, ok] : cases) {
    const auto box = vexakey::app::MakeAboutBox(nullptr, language);
    EXPECT_EQ(box->windowTitle(), "About VPN Client");
    EXPECT_EQ(box->findChild<QLabel*>("1051")->text().toStdString(), version);
    EXPECT_NE(box->findChild<QLabel*>("1052")->text().toStdString().find("VexaKey"), std::string::npos);
    EXPECT_EQ(box->findChild<QPushButton*>("1")->text().toStdString(), ok);
  }
}

TEST(MessageBoxes, ButtonsSpeakTheLanguageInUseAndFailuresWarn) {
  using vexakey::app::BoxKind;
  const auto question = vexakey::app::MakeMessageBox(nullptr, "?", BoxKind::kQuestion, 2);
  EXPECT_EQ(question->button(QMessageBox::Yes)->text().toStdString(), "是");
  EXPECT_EQ(question->button(QMessageBox::No)->text().toStdString(), "否");
  const auto failure = vexakey::app::MakeMessageBox(nullptr, "!", BoxKind::kFailure, 1);
  EXPECT_EQ(failure->button(QMessageBox::Ok)->text().toStdString(), "确定");
  EXPECT_EQ(failure->icon(), QMessageBox::Warning);
  const auto notice = vexakey::app::MakeMessageBox(nullptr, "!", BoxKind::kNotice, 0);
  EXPECT_EQ(notice->button(QMessageBox::Ok)->text().toStdString(), "OK");
  EXPECT_EQ(notice->icon(), QMessageBox::Information);
}

TEST_F(DialogTest, TheTrayMenuFollowsTheWindowAndRunsItsCommands) {
  Start();
  ASSERT_NE(features.tray_host, nullptr);
  Tick(1094, true);
  const vexakey::app::MenuState state = features.tray_host->TrayMenuState();
  EXPECT_EQ(state.page, vexakey::texts::PAGE_LOGIN);
  EXPECT_TRUE(state.auto_connect);
  EXPECT_EQ(state.action_caption, Text(1025));
  features.tray_host->RunMenuCommand(32794);  // "Disable Auto Connect", Traditional Chinese
  EXPECT_FALSE(features.tray_host->TrayMenuState().auto_connect);
  const std::vector<std::string> next_login_notice = {"您已變更自動連線設定，將在下次登入時生效 !"};
  EXPECT_EQ(boxes.texts, next_login_notice);
  EXPECT_EQ(boxes.notices, next_login_notice);  // with no warning icon
  features.tray_host->RunMenuCommand(32791);  // "Exit"
  EXPECT_EQ(process_ends, 1);
}

// An automatic start on a desktop without a tray, hidden a second time as the tray would.
class NoTrayTest : public DialogTest {
 protected:
  void StartAutomaticallyWithoutATray() {
    features.tray_exists = false;
    command_line = "/opt/vexakey/VexaKey -A -P:5937";
    tokens.CreateFactoryFresh("key");
    tokens.Insert("key", 0);
    Start();
    dialog->HideToTray();
  }
};

TEST_F(NoTrayTest, WithoutATrayAnAutomaticStartStaysMinimisedAndSaysWhyOnce) {
  StartAutomaticallyWithoutATray();
  EXPECT_TRUE(dialog->isMinimized());
  EXPECT_FALSE(dialog->isHidden());
  // One log for the whole run, whatever the current directory was before and after the login.
  int told = 0;
  std::ifstream log(user_folders.LogFile());
  for (std::string line; std::getline(log, line);) told += line.find("has no tray") != std::string::npos;
  EXPECT_EQ(told, 1);
  for (const auto& folder : {base_dir.path(), base_dir.path() / "tools", user_folders.WorkFolder()}) {
    EXPECT_FALSE(std::filesystem::exists(folder / "Vexakey.txt")) << folder;
  }
}

TEST_F(NoTrayTest, WithoutATrayRestoringTheMinimisedWindowEndsAutomaticMode) {
  StartAutomaticallyWithoutATray();
  ASSERT_TRUE(vexakey::state::g_szCmdLine.Automatic());
  dialog->showNormal();  // as the task bar's button does
  dialog->activateWindow();
  QCoreApplication::processEvents();
  EXPECT_FALSE(vexakey::state::g_szCmdLine.Automatic());
  EXPECT_FALSE(dialog->isHidden());
}

}  // namespace
}  // namespace client_test
