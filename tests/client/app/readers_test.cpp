// RefreshReaders over simulated readers: inserting and pulling a token; and over readers
// that come and go, as USB keys (each a reader of its own) do through pcscd.
#include <QComboBox>
#include <QMetaObject>

#include <map>
#include <mutex>
#include <thread>

#include "dialog_fixture.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/tokensim/image_file.h"
#include "UTAPI.h"

namespace client_test {
namespace {

using namespace vexakey::app;
using namespace vexakey::state;
namespace texts = vexakey::texts;

// Checks how the dialog follows tokens that come and go, by its captions, enabled controls and
// g_szReader. A change arrives in one of two ways: through the polled callbacks, where a test has
// to wait with WaitUntil, or through a direct RefreshReaders call, whose effect is checked right
// after it. The two prefixes tell which help text is showing.
constexpr const char* kSoftKeyHelp = "Please click the button \"VexaSoftKey\"";
constexpr const char* kPinHelp = "Enter the PIN code and click \"OK\"";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Readers a test plugs in and pulls out, told to the callbacks the dialog registered, from
// a thread of their own as the token library does. A reader gone is unknown to every call.
class ChangingReaders final : public vexakey::app::TokenReaders {
 public:
  static constexpr std::uint32_t kUnknownReader = 0x80100009u;

  // The reader appears, with a key in it; the notification's arrival follows.
  void PlugIn(const std::string& reader) {
    Change([&] { readers_[reader] = UT_DEV_STATE_PRESENT; }, UT_READER_NOTIFICATION, true);
  }
  // The reader vanishes with its key: the reader's own removal, then the notification's.
  void PullOut(const std::string& reader) {
    Change([&] { readers_.erase(reader); }, reader, false);
    Notify(UT_READER_NOTIFICATION, false);
  }
  bool Watched(const std::string& name) {
    std::lock_guard lock(mutex_);
    return pairs_.count(name) == 1;
  }

  std::uint32_t ListReaders(std::vector<std::string>* names) override {
    std::lock_guard lock(mutex_);
    names->clear();
    for (const auto& entry : readers_) names->push_back(entry.first);
    return 0;
  }
  std::uint32_t GetDevState(const std::string& reader, std::uint32_t* state) override {
    std::lock_guard lock(mutex_);
    const auto it = readers_.find(reader);
    if (it == readers_.end()) return kUnknownReader;
    *state = it->second;
    return 0;
  }
  std::uint32_t SetDevChgFunc(const std::string& reader, vexakey::app::ReaderChangeCallback arrival,
                              vexakey::app::ReaderChangeCallback removal, void* user) override {
    std::lock_guard lock(mutex_);
    if (!arrival && !removal) {
      pairs_.erase(reader);
      return 0;
    }
    if (reader != UT_READER_NOTIFICATION && readers_.count(reader) == 0) return kUnknownReader;
    pairs_[reader] = {arrival, removal, user};
    return 0;
  }

 private:
  struct Pair {
    vexakey::app::ReaderChangeCallback arrival, removal;
    void* user;
  };
  template <typename Fn>
  void Change(Fn&& change, const std::string& told, bool arrival) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    Notify(told, arrival);
  }
  void Notify(const std::string& name, bool arrival) {
    Pair pair{};
    {
      std::lock_guard lock(mutex_);
      const auto it = pairs_.find(name);
      if (it == pairs_.end()) return;
      pair = it->second;
    }
    std::thread([&] { (arrival ? pair.arrival : pair.removal)(pair.user); }).join();
  }

  std::mutex mutex_;
  std::map<std::string, std::uint32_t> readers_;
  std::map<std::string, Pair> pairs_;
};

class ChangingReadersTest : public DialogTest {
 protected:
  ChangingReadersTest() { readers = &changing; }
  ~ChangingReadersTest() override { dialog.reset(); }  // it unregisters from `changing`
  ChangingReaders changing;
};

TEST_F(ChangingReadersTest, AKeyPluggedInAfterTheStartIsListedSelectedAndWatched) {
  Start();
  EXPECT_EQ(Text(1036), "VexaSoftKey");
  EXPECT_EQ(g_szReader, "");
  changing.PlugIn("USB Key 0");
  ASSERT_TRUE(WaitUntil([&] { return g_szReader == "USB Key 0"; }));
  EXPECT_EQ(Text(1029), "USB Key 0");
  EXPECT_EQ(Text(1036), "變更密碼");
  EXPECT_TRUE(Enabled(1007));
  EXPECT_TRUE(changing.Watched("USB Key 0")) << "the new reader's own insertions and removals reach the dialog";

  // Gone on the login page: the key is no longer offered, and nothing ends.
  changing.PullOut("USB Key 0");
  ASSERT_TRUE(WaitUntil([&] { return g_szReader.empty(); }));
  EXPECT_EQ(Text(1036), "VexaSoftKey");
  EXPECT_FALSE(Enabled(1007));
  EXPECT_EQ(process_ends, 0);

  // No callback may reach a dialog that is gone: every pair it registered goes with it.
  dialog.reset();
  EXPECT_FALSE(changing.Watched("USB Key 0"));
  EXPECT_FALSE(changing.Watched(UT_READER_NOTIFICATION));
}

// A login that pulls the key out while it runs: the job, on its own thread, keeps the
// reader it was given, and the pull is seen once the login's step is over, on the
// connection page the login led to.
class PullingLogin final : public vexakey::app::KeyJobFeatures {
 public:
  PullingLogin(ChangingReaders& readers, QObject* dialog) : readers_(readers), dialog_(dialog) {}
  FeatureResult LoginWithPin(vexakey::key::KeyJobWindow&, const std::string& reader, const std::string&,
                             vexakey::key::RefusalWarning) override {
    readers_.PullOut(reader);
    // Handled after the removal the pull posted to the dialog: whatever it does is done.
    QMetaObject::invokeMethod(dialog_, [] {}, Qt::BlockingQueuedConnection);
    reader_at_end = g_szReader;
    return FeatureResult::kSuccess;
  }
  FeatureResult ChangeUserPin(vexakey::key::KeyJobWindow&, const std::string&, const std::string&, const std::string&,
                              const std::string&) override {
    return FeatureResult::kSuccess;
  }
  FeatureResult EraseKeyToFactory(vexakey::key::KeyJobWindow&, const std::string&) override {
    return FeatureResult::kSuccess;
  }
  FeatureResult AnswerChallenge(vexakey::key::KeyJobWindow&, const std::string&) override {
    return FeatureResult::kSuccess;
  }
  FeatureResult SoftKeyLogin(vexakey::key::KeyJobWindow&, const std::string&, const std::string&,
                             const std::string&) override {
    return FeatureResult::kSuccess;
  }
  std::string reader_at_end;

 private:
  ChangingReaders& readers_;
  QObject* dialog_;
};

TEST_F(ChangingReadersTest, AKeyPulledDuringTheLoginIsSeenOnceTheLoginIsOver) {
  changing.PlugIn("USB Key 0");
  Start();
  PullingLogin login(changing, dialog.get());
  features.key_jobs = &login;
  Click(1025);
  EXPECT_EQ(login.reader_at_end, "USB Key 0") << "the reader in use changed under the running job";
  EXPECT_EQ(g_nPage, texts::PAGE_CONNECTION);
  ASSERT_TRUE(WaitUntil([&] { return process_ends > 0; }));
  EXPECT_EQ(g_szReader, "");
}

TEST_F(ChangingReadersTest, TheKeysReaderVanishingOnTheConnectionPageEndsAsAPulledKey) {
  changing.PlugIn("USB Key 0");
  Start();
  ASSERT_EQ(g_szReader, "USB Key 0");
  Click(1025);
  ASSERT_EQ(g_nPage, texts::PAGE_CONNECTION);
  changing.PullOut("USB Key 0");
  ASSERT_TRUE(WaitUntil([&] { return process_ends > 0; }));
  EXPECT_EQ(g_szReader, "");
  EXPECT_TRUE(features.Called("ApplyIpsecPolicy 2"));
  EXPECT_TRUE(features.Called("UpdateTrayIcon 2"));
}

TEST_F(DialogTest, TokenArrivalAndRemovalReachTheDialogThroughTheCallbacks) {
  ASSERT_EQ(UT_SetDevChgFuncParam(20, 0, 0, 0), 0u);  // poll every 20 ms
  Start();
  dialog->OnSelLanguage(0);
  EXPECT_EQ(Text(1036), "VexaSoftKey");
  EXPECT_TRUE(StartsWith(Text(1107), kSoftKeyHelp));
  EXPECT_FALSE(Enabled(1007));

  tokens.InsertKey("key", 1);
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
  tokens.InsertKey("first", 0);
  tokens.InsertKey("second", 1);
  Start();
  const auto* list = static_cast<QComboBox*>(dialog->Control(1029));
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(g_szReader, tokens.ReaderName(0));
  tokens.Remove(0);
  EXPECT_EQ(dialog->RefreshReaders(), 0u);
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(g_szReader, tokens.ReaderName(1));
  EXPECT_EQ(Text(1036), "變更密碼");
}

// Cards that are not our keys are left out: never listed, never chosen, and a key beside
// them is the one taken. One is our chip without the key's file system (it answers the
// SELECT of the master file with 6A82), the other has an ATR that names none of our
// models.
TEST_F(DialogTest, CardsThatAreNotKeysAreNeitherListedNorChosen) {
  tokens.CreateInserted("blank", 0);
  tokens.InsertKey("key", 1);
  Start();
  const auto* list = static_cast<QComboBox*>(dialog->Control(1029));
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(g_szReader, tokens.ReaderName(1));
  EXPECT_EQ(Text(1036), "變更密碼");

  tokens.Remove(1);
  const auto foreign = tokens.Create("foreign");
  vexakey::tokensim::ImageFile image(foreign);
  ASSERT_EQ(image.Update([](vexakey::tokensim::TokenImage& chip) {
    chip.atr = {0x3B, 0x02, 0x14, 0x50};
    return true;
  }),
            "");
  tokens.Insert("foreign", 1);
  EXPECT_EQ(dialog->RefreshReaders(), 0u);
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(g_szReader, "");
  EXPECT_EQ(Text(1036), "VexaSoftKey");
  EXPECT_FALSE(Enabled(1007));
}

TEST_F(DialogTest, PullingTheKeyOnTheConnectionPageEndsAndRemovesThePolicy) {
  ASSERT_EQ(UT_SetDevChgFuncParam(20, 0, 0, 0), 0u);
  tokens.InsertKey("key", 0);
  Start();
  Click(1025);
  ASSERT_EQ(g_nPage, texts::PAGE_CONNECTION);
  tokens.Remove(0);
  ASSERT_TRUE(WaitUntil([&] { return process_ends > 0; }));
  EXPECT_TRUE(features.Called("ApplyIpsecPolicy 2"));
  EXPECT_TRUE(features.Called("UpdateTrayIcon 2"));
  EXPECT_EQ(process_ends, 1);
}

TEST_F(DialogTest, AdministratorEditionKeepsChangeAndOnlyDisables) {
  tokens.InsertKey("key", 0);
  Start(kAdminEdition);
  EXPECT_TRUE(Shown(1059));
  EXPECT_FALSE(Shown(1094));
  EXPECT_TRUE(Enabled(1036));
  tokens.Remove(0);
  dialog->RefreshReaders();
  EXPECT_EQ(Text(1036), "變更密碼");
  EXPECT_FALSE(Enabled(1036));
  EXPECT_FALSE(Enabled(1059));
  EXPECT_FALSE(Enabled(1007));
  EXPECT_EQ(process_ends, 0);
}

}  // namespace
}  // namespace client_test
