// Durable whole-file writes and wiping: what a writer leaves behind in every outcome.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "vexakey/base/atomic_file.h"
#include "vexakey/base/file_io.h"

namespace {

namespace fs = std::filesystem;
using vexakey::base::AtomicWrite;
using vexakey::base::WriteFileAtomically;

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

mode_t ModeOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::lstat(file.c_str(), &status), 0);
  return status.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path target = dir.path() / "file.txt";
};

TEST_F(AtomicFileTest, WritesOrReplacesTheWholeFileWithItsModeAndNothingBeside) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0644}}) {
    Put(target, "an older and longer text");
    ::chmod(target.c_str(), 0666);
    ASSERT_EQ(WriteFileAtomically(target, std::string("new\0text", 8), {.mode = mode}), 0);
    EXPECT_EQ(Text(target), std::string("new\0text", 8));
    EXPECT_EQ(ModeOf(target), mode);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"file.txt"}));
  }
}

TEST_F(AtomicFileTest, ALinkAtTheNameIsReplacedNotFollowed) {
  const fs::path elsewhere = dir.path() / "elsewhere";
  Put(elsewhere, "not to be touched");
  fs::create_symlink(elsewhere, target);
  ASSERT_EQ(WriteFileAtomically(target, "mine"), 0);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Text(target), "mine");
  EXPECT_EQ(Text(elsewhere), "not to be touched");
}

TEST_F(AtomicFileTest, WithoutReplaceTheFirstFileWins) {
  ASSERT_EQ(WriteFileAtomically(target, "first", {.replace = false}), 0);
  EXPECT_EQ(WriteFileAtomically(target, "second", {.replace = false}), EEXIST);
  EXPECT_EQ(Text(target), "first");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"file.txt"}));
}

TEST_F(AtomicFileTest, AFailureLeavesTheTargetAsItWasAndNoTemporaryFile) {
  struct Case {
    const char* what;
    bool secret;
  };
  for (const Case c : {Case{"plain", false}, Case{"secret", true}}) {
    SCOPED_TRACE(c.what);
    const fs::path occupied = dir.path() / "a folder";  // rename cannot put a file over a folder
    fs::create_directories(occupied / "inside");
    EXPECT_EQ(WriteFileAtomically(occupied, "the key", {.secret = c.secret}), EISDIR);
    EXPECT_TRUE(fs::is_directory(occupied / "inside"));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a folder"}));
  }
  EXPECT_EQ(WriteFileAtomically(dir.path() / "missing" / "file", "text"), ENOENT);
}

TEST(WipeTest, ZeroesTheBytesOfAFileBeforeItsNameGoesAndLeavesWhatALinkNames) {
  test_support::TempDir dir;
  const fs::path secret = dir.path() / "secret", second_name = dir.path() / "second name";
  Put(secret, "preshared key");
  fs::create_hard_link(secret, second_name);  // sees the bytes after the name is gone
  EXPECT_TRUE(vexakey::base::WipeAndRemoveFile(secret));
  EXPECT_FALSE(fs::exists(secret));
  EXPECT_EQ(Text(second_name), std::string(13, '\0'));

  const fs::path link = dir.path() / "link", kept = dir.path() / "kept";
  Put(kept, "someone's file");
  fs::create_symlink(kept, link);
  EXPECT_TRUE(vexakey::base::WipeAndRemoveFile(link));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Text(kept), "someone's file");
  EXPECT_TRUE(vexakey::base::WipeAndRemoveFile(dir.path() / "never there"));
}

}  // namespace
