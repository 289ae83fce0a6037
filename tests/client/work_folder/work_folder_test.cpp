// The work folders: one per edition in the private runtime folder, made ready or refused
// with the folder that stands in the way, and a run folder of its own for each run.
#include "vexakey/work_folder/work_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "user_folders.h"

namespace vexakey::work_folder {
namespace {

namespace fs = std::filesystem;

// Reads the mode of the path itself, not of what a link points to, and masks off the set-id and
// sticky bits, so comparing with owner_all means exactly 0700.
fs::perms ModeOf(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

TEST(WorkFolder, EachEditionHasItsOwnInTheRuntimeFolder) {
  const test_support::UserFolders user;
  struct Case {
    std::string_view edition;
    fs::path expected;
  };
  const Case cases[] = {{kUserEditionFolder, user.WorkFolder("VexaKey")},
                        {kAdminEditionFolder, user.WorkFolder("VexaKeyAdmin")}};
  for (const Case& c : cases) {
    EXPECT_EQ(WorkFolder(c.edition), c.expected) << c.edition;
    // Still true for the second edition although the first has been prepared by then: they share
    // the private folder but not the work folder in it.
    EXPECT_FALSE(fs::exists(c.expected)) << "only named, not made";
    const PreparedFolder prepared = PrepareWorkFolder(c.edition);
    EXPECT_TRUE(prepared.ready()) << prepared.Problem();
    EXPECT_EQ(prepared.folder, c.expected);
    EXPECT_EQ(ModeOf(c.expected), fs::perms::owner_all) << c.edition;
  }
  EXPECT_EQ(ModeOf(user.runtime / "vexakey"), fs::perms::owner_all);
}

TEST(WorkFolder, WithoutARuntimeFolderOrHomeThereIsNone) {
  const test_support::ScopedEnv runtime_env("XDG_RUNTIME_DIR", std::nullopt);
  // HOME has to go too, since the refusal names it as the other place a folder could come from.
  const test_support::ScopedEnv home_env("HOME", std::nullopt);
  EXPECT_EQ(WorkFolder(kUserEditionFolder), fs::path());
  const PreparedFolder prepared = PrepareWorkFolder(kUserEditionFolder);
  EXPECT_EQ(prepared.refusal, platform::FolderRefusal::kNoPlace);
  EXPECT_EQ(prepared.Problem(), "cannot use the work folder: neither XDG_RUNTIME_DIR nor HOME names a folder for it");
}

// Each case puts one obstacle in the way and leaves everything around it in order, so the refusal
// can have no other cause. The obstacle must be reported by its own path and stay untouched.
TEST(WorkFolder, AFolderInTheWayIsNamedAndLeftAsItIs) {
  struct Case {
    const char* what;
    const char* in_the_way;  // below the runtime folder
    bool link;
    std::string problem_end;
  };
  const Case cases[] = {
      {"the private folder a link", "vexakey", true, "vexakey: it is a symbolic link, not a folder"},
      {"the work folder a link", "vexakey/VexaKey", true, "vexakey/VexaKey: it is a symbolic link, not a folder"},
      {"the work folder open to others", "vexakey/VexaKey", false,
       "vexakey/VexaKey: others may use it (its mode must be 0700)"},
  };
  for (const Case& c : cases) {
    // New folders for each case, so the obstacle of the case before is gone.
    const test_support::UserFolders user;
    const fs::path in_the_way = user.runtime / c.in_the_way;
    fs::create_directories(in_the_way.parent_path());
    // For the two cases inside vexakey the parent is the private folder itself. It needs mode
    // 0700, or it would be refused before the work folder is looked at.
    fs::permissions(in_the_way.parent_path(), fs::perms::owner_all);
    if (c.link) {
      fs::create_directory(user.dir.path() / "elsewhere");
      // The target is a private folder that would pass on its own, so being a link is the only
      // ground for refusal.
      fs::permissions(user.dir.path() / "elsewhere", fs::perms::owner_all);
      fs::create_directory_symlink(user.dir.path() / "elsewhere", in_the_way);
    } else {
      fs::create_directory(in_the_way);
      fs::permissions(in_the_way, fs::perms::owner_all | fs::perms::others_all);
    }
    const PreparedFolder prepared = PrepareWorkFolder(kUserEditionFolder);
    EXPECT_FALSE(prepared.ready()) << c.what;
    // The folder reported is the obstacle, not always the work folder: in the first case it is
    // vexakey, one level above.
    EXPECT_EQ(prepared.folder, in_the_way) << c.what;
    // The / operator merely joins the texts, so the sentence can ride on the path: runtime folder
    // /r gives "/r/vexakey: it is a symbolic link, not a folder".
    EXPECT_EQ(prepared.Problem(), "cannot use the work folder " + (user.runtime / c.problem_end).string()) << c.what;
    if (c.link) {
      EXPECT_TRUE(fs::is_symlink(in_the_way)) << c.what;
      EXPECT_TRUE(fs::is_empty(user.dir.path() / "elsewhere")) << c.what << ": nothing made through the link";
    } else {
      // The mode is still 0707: an open work folder is refused, whereas the tunnel's folder is
      // narrowed to 0700.
      EXPECT_EQ(ModeOf(in_the_way), fs::perms::owner_all | fs::perms::others_all) << c.what;
    }
  }
}

TEST(RunFolder, EachRunHasAFreshPrivateFolderRemovedWithItsFilesAtTheEnd) {
  const test_support::UserFolders user;
  fs::path first_folder;
  {
    const RunFolder first("vexakey-provision");
    // Lives at the same time as the first and has the same name, so the two folders must differ in
    // what follows the dot.
    const RunFolder second("vexakey-provision");
    ASSERT_TRUE(first.prepared().ready()) << first.prepared().Problem();
    ASSERT_TRUE(second.prepared().ready()) << second.prepared().Problem();
    // Copied, because the path is needed after the block has destroyed `first`.
    first_folder = first.prepared().folder;
    EXPECT_NE(first_folder, second.prepared().folder);
    EXPECT_EQ(first_folder.parent_path(), user.runtime / "vexakey");
    EXPECT_TRUE(first_folder.filename().string().starts_with("vexakey-provision.")) << first_folder;
    EXPECT_EQ(ModeOf(first_folder), fs::perms::owner_all);
    // A file in the folder makes sure that the removal copes with one that is not empty.
    std::ofstream(first_folder / "getweb.log") << "a log getweb left\n";
  }
  EXPECT_FALSE(fs::exists(first_folder));
  // The second run's folder is gone as well, while the private folder around both stays.
  EXPECT_TRUE(fs::is_empty(user.runtime / "vexakey"));
}

TEST(RunFolder, ARefusedRuntimeFolderMakesNone) {
  const test_support::UserFolders user;
  fs::create_directories(user.runtime);
  std::ofstream(user.runtime / "vexakey") << "a file in the folder's place\n";
  // The constructor does not report the failure; a caller has to ask prepared() before using the
  // folder.
  const RunFolder run("vexakey-provision");
  EXPECT_FALSE(run.prepared().ready());
  EXPECT_EQ(run.prepared().refusal, platform::FolderRefusal::kNotFolder);
  EXPECT_EQ(run.prepared().folder, user.runtime / "vexakey");
}

}  // namespace
}  // namespace vexakey::work_folder
