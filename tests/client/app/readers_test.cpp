// RefreshReaders over simulated readers: inserting and pulling a token.
#include <QComboBox>

#include "UTAPI.h"
#include "client/state/program_state.h"
#include "client/dlg_page.h"
#include "dialog_fixture.h"

namespace client_test {
namespace {

using namespace client;

// Checks how the dialog follows tokens that come and go, by its captions, enabled controls and
// g_szReader. A change arrives in one of two ways: through the polled callbacks, where a test has
// to wait with WaitUntil, or through a direct RefreshReaders call, whose effect is checked right
// after it. The two prefixes tell which help text is showing.
constexpr const char* kSoftKeyHelp = "Please click the button \"VexaSoftKey\"";
constexpr const char* kPinHelp = "Enter the PIN code and click \"OK\"";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

TEST_F(DialogTest, TokenArrivalAndRemovalReachTheDialogThroughTheCallbacks) {
  ASSERT_EQ(UT_SetDevChgFuncParam(20, 0, 0, 0), 0u);  // poll every 20 ms
  Start();
  // Language 0 gives the English captions compared below; tests without this call see the Chinese
  // ones.
  dialog->OnSelLanguage(0);
  EXPECT_EQ(Text(1036), "VexaSoftKey");
  EXPECT_TRUE(StartsWith(Text(1107), kSoftKeyHelp));
  EXPECT_FALSE(Enabled(1007));

  tokens.CreateInserted("key", 1);
  ASSERT_TRUE(WaitUntil([&] { return Text(1036) == "Change"; }));
  EXPECT_EQ(g_szReader, tokens.ReaderName(1));
  EXPECT_EQ(Text(1029), tokens.ReaderName(1));
  EXPECT_TRUE(Enabled(1007));
  EXPECT_TRUE(StartsWith(Text(1107), kPinHelp));

  tokens.Remove(1);
  ASSERT_TRUE(WaitUntil([&] { return Text(1036) == "VexaSoftKey"; }));
  EXPECT_EQ(g_szReader, "");
  EXPECT_TRUE(StartsWith(Text(1107), kSoftKeyHelp));
  EXPECT_EQ(process_ends, 0);  // on the login page a pulled key ends nothing
}

TEST_F(DialogTest, ItemZeroIsTheFirstReaderHoldingAToken) {
  tokens.CreateInserted("first", 0);
  tokens.CreateInserted("second", 1);
  Start();
  const auto* list = static_cast<QComboBox*>(dialog->Control(1029));
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(g_szReader, tokens.ReaderName(0));
  tokens.Remove(0);
  // No poll interval is set in this test; the direct call brings the list up to date. With reader
  // 0 empty, the token in reader 1 moves up to item zero.
  EXPECT_EQ(dialog->RefreshReaders(), 0u);
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(g_szReader, tokens.ReaderName(1));
  EXPECT_EQ(Text(1036), "變更密碼");
}

TEST_F(DialogTest, PullingTheKeyOnTheConnectionPageEndsAndRemovesThePolicy) {
  ASSERT_EQ(UT_SetDevChgFuncParam(20, 0, 0, 0), 0u);
  tokens.CreateInserted("key", 0);
  Start();
  // Logs in first, because a pulled key ends the client from the connection page but not from the
  // login page.
  Click(1025);
  ASSERT_EQ(g_nPage, PAGE_CONNECTION);
  tokens.Remove(0);
  ASSERT_TRUE(WaitUntil([&] { return process_ends > 0; }));
  EXPECT_TRUE(features.Called("ApplyIpsecPolicy 2"));
  EXPECT_TRUE(features.Called("UpdateTrayIcon 2"));
  EXPECT_EQ(process_ends, 1);
}

TEST_F(DialogTest, AdministratorEditionKeepsChangeAndOnlyDisables) {
  tokens.CreateInserted("key", 0);
  Start(kAdminEdition);
  EXPECT_TRUE(Shown(1059));
  EXPECT_FALSE(Shown(1094));
  EXPECT_TRUE(Enabled(1036));
  tokens.Remove(0);
  dialog->RefreshReaders();
  // The caption does not switch to the soft key as in the user edition; the controls are only
  // disabled.
  EXPECT_EQ(Text(1036), "變更密碼");
  EXPECT_FALSE(Enabled(1036));
  EXPECT_FALSE(Enabled(1059));
  EXPECT_FALSE(Enabled(1007));
  EXPECT_EQ(process_ends, 0);
}

}  // namespace
}  // namespace client_test
