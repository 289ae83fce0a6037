// "Show log": its items in both menus and each language, the viewer it starts with the
// log's path as one argument, and the read-only view of the window's own when no viewer
// can be started.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "log_view.h"
#include "temp_dir.h"
#include "tray/tray_model.h"
#include "vexakey/messages/message_log.h"
#include "vexakey/platform/command_line.h"
#include "vexakey/state/program_state.h"

namespace client_test {
namespace {

using vexakey::platform::FakeLauncher;

// Follows the log command from its menu item to the program it starts, and checks the fallback
// window. The DialogTest cases look an item up by its text, run its id through the tray host and
// read what the fake launcher recorded; the LogShowerTest cases call a LogShower directly on a
// file they write. ViewerStarts turns the recorded calls into argument lists for both groups. The
// caption tables are indexed by the language number, 0 to 2.
constexpr const char* kShowLog[] = {"Show log", "显示日志", "顯示日誌"};
constexpr const char* kClose[] = {"Close", "关闭", "關閉"};

// The command texts of the viewers started, each split as the launcher splits it.
std::vector<std::vector<std::string>> ViewerStarts(const FakeLauncher& launcher) {
  // Splitting shows quoting mistakes: "state folder/Vexakey.txt" has to come back as one argument,
  // and a path passed without quotes would come back as two and fail the comparison.
  std::vector<std::vector<std::string>> starts;
  for (const FakeLauncher::Call& call : launcher.Calls()) {
    std::vector<std::string> arguments = vexakey::platform::SplitCommandLine(call.command_text);
    // Other programs the dialog starts are left out, and the empty check comes first because
    // arguments[0] needs an element.
    if (call.kind == FakeLauncher::Kind::kStartWatched && !arguments.empty() && arguments[0] == "xdg-open") {
      starts.push_back(std::move(arguments));
    }
  }
  return starts;
}

// The result points into `menu`, so it is good only while that vector lives; null means no item
// has exactly this text.
const vexakey::app::MenuItem* ItemNamed(const std::vector<vexakey::app::MenuItem>& menu, const std::string& text) {
  for (const vexakey::app::MenuItem& item : menu) {
    if (item.text == text) return &item;
  }
  return nullptr;
}

TEST_F(DialogTest, ShowLogInBothMenusOfEachLanguageStartsTheViewerOnTheLog) {
  Start();
  const std::filesystem::path log = vexakey::messages::LogFilePath();  // where the log writes
  ASSERT_TRUE(log.is_absolute()) << log;
  for (int language = 0; language < 3; ++language) {
    // Set before the menus are built: TrayMenuState takes no language argument, while WindowMenu
    // is handed the number.
    vexakey::state::g_nLanguage = language;
    const std::vector<vexakey::app::MenuItem> tray = vexakey::app::TrayMenu(features.tray_host->TrayMenuState());
    const std::vector<vexakey::app::MenuItem> window = vexakey::app::WindowMenu(language, true);
    for (const auto* menu : {&tray, &window}) {
      const vexakey::app::MenuItem* item = ItemNamed(*menu, kShowLog[language]);
      ASSERT_NE(item, nullptr) << "language " << language;
      ASSERT_TRUE(item->enabled);
      // Without this the calls of earlier rounds would still be listed, and the comparison below
      // expects exactly one start.
      launcher.ClearCalls();
      features.tray_host->RunMenuCommand(item->id);
      EXPECT_EQ(ViewerStarts(launcher), (std::vector<std::vector<std::string>>{{"xdg-open", log.string()}}))
          << "language " << language;
    }
  }
  EXPECT_EQ(dialog->findChild<QDialog*>("LogView"), nullptr);  // the viewer opened it
}

TEST_F(DialogTest, TheAdministratorEditionHasNoLogToShow) {
  Start(vexakey::app::kAdminEdition);
  const std::vector<vexakey::app::MenuItem> tray = vexakey::app::TrayMenu(features.tray_host->TrayMenuState());
  // Looked up in the language in use, as a text of another language would be missing from the menu
  // in any case.
  EXPECT_EQ(ItemNamed(tray, kShowLog[vexakey::state::g_nLanguage]), nullptr);
  EXPECT_EQ(
      ItemNamed(vexakey::app::WindowMenu(vexakey::state::g_nLanguage, false), kShowLog[vexakey::state::g_nLanguage]),
      nullptr);
  launcher.ClearCalls();
  // Called past the menus: the command itself must start nothing, not just lack an item.
  dialog->ShowLog();
  EXPECT_TRUE(ViewerStarts(launcher).empty());
}

// A log in a folder whose name has a blank, and a window for the view.
class LogShowerTest : public ::testing::Test {
 protected:
  LogShowerTest() {
    // An ofstream makes no folders, so the parent has to exist before the file is opened.
    std::filesystem::create_directories(log.parent_path());
    std::ofstream(log, std::ios::binary) << "[12:34:56] Connecting\r\n[12:34:57] VPN connection OK.\r\n";
  }

  // Null also when the view exists but is hidden, since a closed view is still returned by
  // OwnView.
  QPlainTextEdit* ShownText() const {
    QDialog* view = shower.OwnView();
    return view != nullptr && view->isVisible() ? view->findChild<QPlainTextEdit*>("LogText") : nullptr;
  }

  // The order matters: `log` is built from `dir`, and `shower` is given `launcher` and `window`,
  // so it is made after them and destroyed before them.
  test_support::TempDir dir;
  const std::filesystem::path log = dir.path() / "state folder" / "Vexakey.txt";
  FakeLauncher launcher;
  QWidget window;
  vexakey::app::LogShower shower{launcher, window};
};

TEST_F(LogShowerTest, AViewerThatOpensTheFileLeavesNoViewOfOurOwn) {
  shower.Show(log, 0);
  EXPECT_EQ(ViewerStarts(launcher), (std::vector<std::vector<std::string>>{{"xdg-open", log.string()}}));
  EXPECT_EQ(shower.OwnView(), nullptr);
}

TEST_F(LogShowerTest, WithoutALogPathNoViewerIsStartedAndTheOwnViewShowsEmpty) {
  shower.Show({}, 0);
  EXPECT_TRUE(ViewerStarts(launcher).empty());
  ASSERT_NE(ShownText(), nullptr);
  EXPECT_EQ(ShownText()->toPlainText().toStdString(), "");
}

TEST_F(LogShowerTest, WithoutAViewerTheFileShowsReadOnlyInTheLanguageInUse) {
  struct Case {
    const char* name;
    bool viewer_starts;
    int viewer_exit;
  };
  // In the first case the start itself is refused, so the exit code plays no part; in the second
  // the viewer starts but ends with 3.
  const Case cases[] = {{"no xdg-open", false, 0}, {"xdg-open fails", true, 3}};
  for (const Case& c : cases) {
    for (int language = 0; language < 3; ++language) {
      launcher.OnStart([&c](const FakeLauncher::Call&) { return c.viewer_starts; });
      launcher.SetWatchedExitCode(c.viewer_exit);
      shower.Show(log, language);
      ASSERT_TRUE(DialogTest::WaitUntil([&] { return ShownText() != nullptr; })) << c.name;

      QPlainTextEdit* text = ShownText();
      EXPECT_TRUE(text->isReadOnly()) << c.name;
      // The file's "\r\n" comes back as "\n", because the edit keeps lines as blocks and joins
      // them with a plain newline.
      EXPECT_EQ(text->toPlainText().toStdString(), "[12:34:56] Connecting\n[12:34:57] VPN connection OK.\n");
      auto* close = shower.OwnView()->findChild<QPushButton*>("Close");
      ASSERT_NE(close, nullptr);
      EXPECT_EQ(close->text().toStdString(), kClose[language]) << c.name;
      close->click();
      // The view must be hidden here, or the next round's wait would end at once on this old view.
      EXPECT_FALSE(shower.OwnView()->isVisible()) << c.name;
    }
  }
}

}  // namespace
}  // namespace client_test
