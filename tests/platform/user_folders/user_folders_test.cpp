// The user's folders: which folder the XDG rules name, and private folders made or
// refused, never changed.
#include "vexakey/platform/user_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace vexakey::platform {
namespace {

namespace fs = std::filesystem;

// Checks where the runtime and state folders lie for given environment variables, and how
// MakePrivateFolder makes a folder or turns one down. The first test compares computed paths and
// creates nothing. The PrivateFolder tests work on real entries in a temporary directory and read
// their modes through ModeOf. MakePrivateFolder answers with a FolderRefusal, where kNone means
// the folder is ready, and a refused folder must keep the mode it had.
TEST(UserFolders, FollowTheXdgRulesWithTheirFallbacksBelowHome) {
  struct Case {
    const char* what;
    // An empty optional means that the variable is not set at all, which is a different case from
    // one set to empty text, though both lead to the fallback.
    std::optional<std::string> runtime_dir;
    std::optional<std::string> state_home;
    std::optional<std::string> home;
    // An empty path is the answer when neither the variable nor HOME gives an absolute place.
    fs::path runtime;
    fs::path state;
  };
  const Case cases[] = {
      {"both set", "/run/user/1000", "/srv/state", "/home/ann", "/run/user/1000/vexakey", "/srv/state/vexakey"},
      {"neither set", std::nullopt, std::nullopt, "/home/ann", "/home/ann/.cache/vexakey/run",
       "/home/ann/.local/state/vexakey"},
      {"both empty", "", "", "/home/ann", "/home/ann/.cache/vexakey/run", "/home/ann/.local/state/vexakey"},
      {"both relative, ignored", "run", "state", "/home/ann", "/home/ann/.cache/vexakey/run",
       "/home/ann/.local/state/vexakey"},
      {"no home", std::nullopt, std::nullopt, std::nullopt, "", ""},
      {"a relative home", std::nullopt, std::nullopt, "ann", "", ""},
      {"no home, but the variables", "/run/user/7", "/srv/7", std::nullopt, "/run/user/7/vexakey", "/srv/7/vexakey"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so that the settings of one case end before the next begins.
    std::optional<test_support::ScopedEnv> runtime_env;
    test_support::SetOrRemove(runtime_env, "XDG_RUNTIME_DIR", c.runtime_dir);
    std::optional<test_support::ScopedEnv> state_env;
    test_support::SetOrRemove(state_env, "XDG_STATE_HOME", c.state_home);
    std::optional<test_support::ScopedEnv> home_env;
    test_support::SetOrRemove(home_env, "HOME", c.home);
    EXPECT_EQ(RuntimeFolder(), c.runtime) << c.what;
    EXPECT_EQ(StateFolder(), c.state) << c.what;
  }
}

// Looks at a link itself and not at its target, and keeps just the nine permission bits.
fs::perms ModeOf(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

TEST(PrivateFolder, IsMadeWithItsMissingParentsOnlyTheUserMayEnter) {
  test_support::TempDir dir;
  const fs::path folder = dir.path() / "runtime" / "vexakey" / "VexaKey";
  // With a mask of 0 the folders get exactly the mode they are created with, so a request for 0777
  // would show. The mask belongs to the whole process, so the result is stored and checked after
  // the mask is back.
  const mode_t old_mask = ::umask(0);  // a lax umask must not open the folders to others
  const FolderRefusal refusal = MakePrivateFolder(folder);
  ::umask(old_mask);
  EXPECT_EQ(refusal, FolderRefusal::kNone);
  for (const fs::path& made : {dir.path() / "runtime", folder.parent_path(), folder}) {
    EXPECT_TRUE(fs::is_directory(made)) << made;
    // The parents made on the way get mode 0700 as well, not just the last folder.
    EXPECT_EQ(ModeOf(made), fs::perms::owner_all) << made;
  }
  EXPECT_EQ(MakePrivateFolder(folder), FolderRefusal::kNone) << "a second time: it is there and ready";
}

TEST(PrivateFolder, OneThatIsNotTheUsersOwnAndPrivateIsRefusedAndLeftAsItIs) {
  test_support::TempDir dir;
  const fs::path open_folder = dir.path() / "open";
  fs::create_directory(open_folder);
  // Mode 0750. Reading by the group is enough for a refusal, even without write access.
  fs::permissions(open_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const fs::path target = dir.path() / "target";
  fs::create_directory(target);
  // The target alone would be accepted, so the refusal of the link is due to the link itself.
  fs::permissions(target, fs::perms::owner_all);
  const fs::path link = dir.path() / "link";
  fs::create_directory_symlink(target, link);
  const fs::path file = dir.path() / "file";
  std::ofstream(file) << "a file\n";
  // Another user's folder: one made and given away as root, else the root folder.
  fs::path foreign = "/";
  if (::geteuid() == 0) {
    foreign = dir.path() / "nobody's";
    fs::create_directory(foreign);
    // Private in its mode, so that its owner is the one thing wrong with it. The root folder used
    // otherwise is usually open to others too, so the owner has to be judged before the mode.
    fs::permissions(foreign, fs::perms::owner_all);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }
  struct Case {
    const char* what;
    fs::path folder;
    FolderRefusal refusal;
  };
  // A folder below a plain file cannot be created by anyone. The empty path is what RuntimeFolder
  // and StateFolder return without a usable home, and it has its own refusal.
  const Case cases[] = {
      {"open to the group", open_folder, FolderRefusal::kNotPrivate},
      {"a link to a private folder", link, FolderRefusal::kLink},
      {"a file", file, FolderRefusal::kNotFolder},
      {"another user's", foreign, FolderRefusal::kNotOurs},
      {"below a file", file / "below", FolderRefusal::kCannotMake},
      {"none named", fs::path(), FolderRefusal::kNoPlace},
  };
  // The link is left out because ModeOf would read the link's own mode; it is checked separately
  // at the end.
  const fs::path existing[] = {open_folder, target, file, foreign};
  std::vector<fs::perms> modes_before;
  // Recorded before any call, so that a folder quietly tightened to 0700 would be noticed.
  for (const fs::path& path : existing) modes_before.push_back(ModeOf(path));
  for (const Case& c : cases) {
    EXPECT_EQ(MakePrivateFolder(c.folder), c.refusal) << c.what;
    EXPECT_FALSE(RefusalReason(c.refusal).empty()) << c.what;
  }
  for (std::size_t i = 0; i < modes_before.size(); ++i) {
    EXPECT_EQ(ModeOf(existing[i]), modes_before[i]) << existing[i] << " was changed";
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(RefusalReason(FolderRefusal::kNotPrivate), "others may use it (its mode must be 0700)");
}

}  // namespace
}  // namespace vexakey::platform
