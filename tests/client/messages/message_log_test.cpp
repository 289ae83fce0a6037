// The log file "Vexakey.txt": exact record bytes, appending, a file that cannot be opened,
// and the one place of the client's log.
#include "vexakey/messages/message_log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace vexakey::messages {
namespace {

namespace fs = std::filesystem;

// The bytes are read without newline translation, so a test sees the exact line endings on disk.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening this way replaces earlier content, so it serves to prepare a file before the log is
// used. The stream closes on return, which puts the bytes in the file before the log opens it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Makes `directory` the current directory for the lifetime of the object.
class ScopedCurrentDirectory {
 public:
  // The old directory is saved in the initializer, before the body changes it. The setting belongs
  // to the whole process, so it has to be put back for later tests.
  explicit ScopedCurrentDirectory(const fs::path& directory) : old_(fs::current_path()) { fs::current_path(directory); }
  ~ScopedCurrentDirectory() { fs::current_path(old_); }
  // A copy would restore the directory a second time, at a moment nobody expects.
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  fs::path old_;
};

// The record is plain joining: a line feed inside the text stays a single byte, and only the end
// gets a carriage return and line feed.
TEST(LogRecord, IsStampTextAndCrLfUnchanged) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string longText(200, 'x');
  const Case cases[] = {
      {"text", "[12:34:56] text\r\n"},
      {"", "[12:34:56] \r\n"},
      {longText, "[12:34:56] " + longText + "\r\n"},  // not split like the list lines
      {"a\nb", "[12:34:56] a\nb\r\n"},               // not translated
  };
  for (const Case& c : cases) EXPECT_EQ(LogRecord("[12:34:56] ", c.text), c.expected) << c.text;
}

TEST(MessageLog, WritesOneRecordToVexakeyTxtInItsDirectory) {
  test_support::TempDir dir;
  const MessageLog log(dir.path());
  EXPECT_TRUE(log.Append("[12:34:56] ", "text"));
  EXPECT_EQ(ReadFile(dir.path() / "Vexakey.txt"), "[12:34:56] text\r\n");
}

TEST(MessageLog, AppendsAcrossCallsAndNeverTruncates) {
  test_support::TempDir dir;
  WriteFile(dir.path() / "Vexakey.txt", "from an earlier run\r\n");
  const MessageLog log(dir.path());
  EXPECT_TRUE(log.Append("[12:34:56] ", "first"));
  // A second log object on the same directory must continue the file, as the next run of the
  // program would.
  EXPECT_TRUE(MessageLog(dir.path()).Append("[12:34:57] ", "second"));
  EXPECT_EQ(ReadFile(dir.path() / "Vexakey.txt"),
            "from an earlier run\r\n[12:34:56] first\r\n[12:34:57] second\r\n");
}

TEST(MessageLog, SkipsTheRecordWhenTheFileCannotBeOpened) {
  test_support::TempDir dir;
  WriteFile(dir.path() / "a file", "not a folder\n");
  WriteFile(dir.path() / "elsewhere.txt", "another file\n");
  fs::create_directory(dir.path() / "linked");
  fs::create_symlink(dir.path() / "elsewhere.txt", dir.path() / "linked" / "Vexakey.txt");
  struct Case {
    const char* what;
    fs::path directory;
    fs::path untouched;
    std::string bytes;
  };
  const Case cases[] = {
      {"a file in the folder's place", dir.path() / "a file", dir.path() / "a file", "not a folder\n"},
      {"a link in the log's place, not followed", dir.path() / "linked", dir.path() / "elsewhere.txt",
       "another file\n"},
  };
  for (const Case& c : cases) {
    const MessageLog log(c.directory);
    bool written = true;
    EXPECT_NO_THROW(written = log.Append("[12:34:56] ", "text")) << c.what;
    EXPECT_FALSE(written) << c.what;
    EXPECT_EQ(ReadFile(c.untouched), c.bytes) << c.what;
  }
}

TEST(MessageLog, MakesItsMissingFolderPrivateAndTheFileTheUsersAlone) {
  test_support::TempDir dir;
  const fs::path folder = dir.path() / "state" / "vexakey";
  EXPECT_TRUE(MessageLog(folder).Append("[12:34:56] ", "text"));
  EXPECT_EQ(ReadFile(folder / "Vexakey.txt"), "[12:34:56] text\r\n");
  for (const fs::path& made : {dir.path() / "state", folder}) {
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  }
  EXPECT_EQ(fs::status(folder / "Vexakey.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(MessageLog, TheClientsLogIsOneFileInTheStateFolderWhateverTheCurrentDirectory) {
  test_support::TempDir state;
  test_support::TempDir before;
  test_support::TempDir after;
  const test_support::ScopedEnv state_env("XDG_STATE_HOME", state.path().string());
  const ScopedCurrentDirectory in_before(before.path());
  const MessageLog log;  // made before the directory changes, as at start-up
  EXPECT_EQ(log.path(), state.path() / "vexakey" / "Vexakey.txt");
  EXPECT_EQ(log.path(), LogFilePath());
  EXPECT_TRUE(log.Append("[12:34:56] ", "before the login"));
  {
    const ScopedCurrentDirectory in_after(after.path());  // as the login enters the work folder
    EXPECT_TRUE(log.Append("[12:34:57] ", "after it"));
    EXPECT_TRUE(MessageLog().Append("[12:34:58] ", "another writer"));
  }
  EXPECT_EQ(ReadFile(log.path()),
            "[12:34:56] before the login\r\n[12:34:57] after it\r\n[12:34:58] another writer\r\n");
  EXPECT_FALSE(fs::exists(before.path() / "Vexakey.txt"));
  EXPECT_FALSE(fs::exists(after.path() / "Vexakey.txt"));
}

TEST(LogFilePath, FollowsTheStateFolderOfTheXdgRules) {
  struct Case {
    const char* what;
    std::optional<std::string> state_home;
    std::optional<std::string> home;
    fs::path expected;
  };
  const Case cases[] = {
      {"XDG_STATE_HOME", "/var/state-of/ann", "/home/ann", "/var/state-of/ann/vexakey/Vexakey.txt"},
      {"no XDG_STATE_HOME", std::nullopt, "/home/ann", "/home/ann/.local/state/vexakey/Vexakey.txt"},
      {"an empty XDG_STATE_HOME", "", "/home/ann", "/home/ann/.local/state/vexakey/Vexakey.txt"},
      {"a relative XDG_STATE_HOME, ignored", "state", "/home/ann", "/home/ann/.local/state/vexakey/Vexakey.txt"},
      {"neither", std::nullopt, std::nullopt, ""},
      {"a relative HOME only", std::nullopt, "ann", ""},
  };
  for (const Case& c : cases) {
    std::optional<test_support::ScopedEnv> state_env;
    test_support::SetOrRemove(state_env, "XDG_STATE_HOME", c.state_home);
    std::optional<test_support::ScopedEnv> home_env;
    test_support::SetOrRemove(home_env, "HOME", c.home);
    EXPECT_EQ(LogFilePath(), c.expected) << c.what;
  }
}

TEST(MessageLog, WithoutAStateFolderWritesNothing) {
  test_support::TempDir dir;
  const ScopedCurrentDirectory in_dir(dir.path());
  const test_support::ScopedEnv state_env("XDG_STATE_HOME", std::nullopt);
  const test_support::ScopedEnv home_env("HOME", std::nullopt);
  EXPECT_FALSE(MessageLog().Append("[12:34:56] ", "text"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace vexakey::messages
