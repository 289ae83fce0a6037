// The log file "Vexakey.txt": exact record bytes, appending, and a file that cannot be opened.
#include "client/messages/message_log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace client::messages {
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
  const fs::path missing = dir.path() / "no such directory";
  const MessageLog log(missing);
  // It starts as true, so the false checked below can only come from Append.
  bool written = true;
  EXPECT_NO_THROW(written = log.Append("[12:34:56] ", "text"));
  EXPECT_FALSE(written);
  EXPECT_FALSE(fs::exists(missing));
}

TEST(MessageLog, WithoutADirectoryWritesWhereverTheCurrentDirectoryIsAtTheTime) {
  test_support::TempDir before;
  test_support::TempDir after;
  // Declared after both temporary directories, it is destroyed before them, so the process has
  // left the directory by the time its object goes away.
  const ScopedCurrentDirectory inBefore(before.path());
  const MessageLog log;  // made before the directory changes, as at start-up
  // The path stays relative and is resolved when Append opens the file. An absolute path fixed at
  // construction would put the record in the first directory.
  EXPECT_EQ(log.path(), fs::path("Vexakey.txt"));
  {
    const ScopedCurrentDirectory inAfter(after.path());  // as the login enters the tools folder
    EXPECT_TRUE(log.Append("[12:34:56] ", "text"));
  }
  // The inner scope has ended, but the test's own paths come from the TempDir objects and do not
  // depend on the current directory.
  EXPECT_EQ(ReadFile(after.path() / "Vexakey.txt"), "[12:34:56] text\r\n");
  EXPECT_FALSE(fs::exists(before.path() / "Vexakey.txt"));
}

}  // namespace
}  // namespace client::messages
