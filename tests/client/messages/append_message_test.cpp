// AppendMessage: always the log; the list only on the connection page; always a repaint.
#include "vexakey/messages/append_message.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "vexakey/messages/display_lines.h"
#include "vexakey/texts/dlg_page.h"

namespace vexakey::messages {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the carriage returns that the log checks compare. A file that does not exist
// reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Records what AppendMessage does to the list and the window, in order.
class RecordingList : public MessageListSink {
 public:
  void AddLine(std::string_view text, ItemColour colour) override {
    // The view is copied into a string because its characters need not outlive the call.
    lines.push_back({std::string(text), colour});
    events.push_back("add");
  }
  void SelectLastItem() override { events.push_back("select"); }

  std::vector<DisplayLine> lines;
  std::vector<std::string> events;
};

class AppendMessageTest : public ::testing::Test {
 protected:
  // The callbacks capture the fixture, so a test can change the page after the reporter is made,
  // and the reporter must not outlive the fixture. The fixed clock makes each stamp "[12:34:56] ".
  MessageReporter Reporter() {
    return MessageReporter([this] { return page; }, list, [this] { list.events.push_back("repaint"); },
                           MessageLog(dir.path()), [] { return TimeOfDay{12, 34, 56}; });
  }
  std::string Log() const { return ReadFile(dir.path() / "Vexakey.txt"); }

  test_support::TempDir dir;
  RecordingList list;
  int page = texts::PAGE_CONNECTION;
};

// The separator carries item data 0 whatever the colour of the message before it.
const DisplayLine kSeparatorLine = {std::string(99, '-'), 0};

TEST_F(AppendMessageTest, OnTheConnectionPageLogsShowsSelectsTheLastItemAndRepaints) {
  Reporter().AppendMessage("VPN connection OK.", MESSAGE_SUCCESS);

  EXPECT_EQ(Log(), "[12:34:56] VPN connection OK.\r\n");
  const std::vector<DisplayLine> expected = {{"[12:34:56] VPN connection OK.", Rgb(0, 0, 255)}, kSeparatorLine};
  EXPECT_EQ(list.lines, expected);
  // Selecting comes after both additions; done earlier, it would leave the text line selected
  // instead of the separator. The repaint comes last, when the list is complete.
  EXPECT_EQ(list.events, (std::vector<std::string>{"add", "add", "select", "repaint"}));
}

TEST_F(AppendMessageTest, OnEveryOtherPageReachesTheLogOnly) {
  const int others[] = {texts::PAGE_LOGIN,
                        texts::PAGE_ROUTER_LOGIN,
                        texts::PAGE_PROVISION,
                        texts::PAGE_CHANGE_PIN,
                        texts::PAGE_SOFTKEY_LOGIN,
                        -1,
                        6};
  for (int other : others) {
    page = other;
    list.events.clear();
    Reporter().AppendMessage("Connect failed.", MESSAGE_FAILURE);
    EXPECT_TRUE(list.lines.empty()) << "page " << other;
    EXPECT_EQ(list.events, std::vector<std::string>{"repaint"}) << "page " << other;
  }
  std::string expected;
  for (int i = 0; i < 7; ++i) expected += "[12:34:56] Connect failed.\r\n";
  EXPECT_EQ(Log(), expected);
}

TEST_F(AppendMessageTest, LogsTheWholeTextOnceAndHandsTheListTheWholeLine) {
  const std::string text(200, 'x');
  Reporter().AppendMessage(text, MESSAGE_ORDINARY);

  EXPECT_EQ(Log(), "[12:34:56] " + text + "\r\n");
  const std::vector<DisplayLine> expected = {{"[12:34:56] " + text, 0}, kSeparatorLine};
  EXPECT_EQ(list.lines, expected);  // the list wraps it to its width
}

// The colour value affects the text lines alone. The value 5 gives none, yet logging, the
// separator, the selection and the repaint still take place.
TEST_F(AppendMessageTest, AnUnknownColourValueIsLoggedAndShowsTheSeparatorOnly) {
  Reporter().AppendMessage("odd", 5);
  EXPECT_EQ(Log(), "[12:34:56] odd\r\n");
  EXPECT_EQ(list.lines, std::vector<DisplayLine>{kSeparatorLine});
  EXPECT_EQ(list.events, (std::vector<std::string>{"add", "select", "repaint"}));
}

TEST_F(AppendMessageTest, ReadsThePageAtEveryCall) {
  const MessageReporter reporter = Reporter();
  page = texts::PAGE_LOGIN;
  reporter.AppendMessage("before", MESSAGE_ORDINARY);
  page = texts::PAGE_CONNECTION;
  reporter.AppendMessage("after", MESSAGE_ORDINARY);
  const std::vector<DisplayLine> expected = {{"[12:34:56] after", 0}, kSeparatorLine};
  EXPECT_EQ(list.lines, expected);
}

TEST_F(AppendMessageTest, ALogThatCannotBeOpenedStillShowsTheLines) {
  std::ofstream(dir.path() / "a file") << "in the folder's place\n";
  const MessageReporter reporter([] { return int{texts::PAGE_CONNECTION}; }, list, nullptr,
                                 MessageLog(dir.path() / "a file"), [] { return TimeOfDay{1, 2, 3}; });
  EXPECT_NO_THROW(reporter.AppendMessage("still shown", MESSAGE_ORDINARY));
  const std::vector<DisplayLine> expected = {{"[01:02:03] still shown", 0}, kSeparatorLine};
  EXPECT_EQ(list.lines, expected);
  EXPECT_EQ(ReadFile(dir.path() / "a file"), "in the folder's place\n");
}

}  // namespace
}  // namespace vexakey::messages
