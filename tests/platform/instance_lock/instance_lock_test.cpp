#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "temp_dir.h"
#include "vexakey/platform/instance_lock.h"

extern char** environ;

namespace {

using vexakey::platform::InstanceLock;

// The two names differ only in their last digit, so a lock file name that lost it would make the
// editions collide.
constexpr const char* kUserEdition = "Global\\{05CA3573-3449-2e0b-13F5-4FD612E378E2}";
constexpr const char* kAdminEdition = "Global\\{05CA3573-3449-2e0b-13F5-4FD612E378E1}";

// The helper program, started with its output on a pipe; killed with SIGKILL at the end.
class Holder {
 public:
  // Returns after the helper has printed its line, so by then the lock is taken or refused and
  // tests need no sleep. A failure on the way leaves reported_ false.
  explicit Holder(const char* name, bool start_child = false) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    ::posix_spawn_file_actions_addclose(&actions, ends[0]);
    std::string program = INSTANCE_LOCK_HOLDER;
    std::string lock_name = name;
    std::string option = "--start-child";
    // Without the option the third entry is null and ends the list early, so the helper sees a
    // single argument.
    char* argv[] = {program.data(), lock_name.data(), start_child ? option.data() : nullptr, nullptr};
    // After a failed spawn the content of pid_ is unspecified; -1 makes Kill do nothing.
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (FILE* out = ::fdopen(ends[0], "r")) {
      unsigned creation = 0;
      int child = 0;
      // The parent's write end is already closed, so a helper that exits without printing gives
      // end of file here instead of blocking the read.
      if (std::fscanf(out, "%u %d", &creation, &child) == 2) {
        creation_ = creation;
        child_ = child;
        reported_ = true;
      }
      std::fclose(out);
    } else {
      ::close(ends[0]);
    }
  }
  ~Holder() { Kill(); }

  bool reported() const { return reported_; }
  unsigned creation() const { return creation_; }
  pid_t child() const { return child_; }

  // SIGKILL: the holder gets no chance to release anything itself.
  void Kill() {
    // Lets the destructor run after an explicit Kill. It also keeps -1 away from kill, where it
    // would mean every process the caller may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting matters beyond clearing the zombie: kill returns before the process has ended, and
    // tests try the lock right after this.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  pid_t child_ = 0;
  unsigned creation_ = 0;
  bool reported_ = false;
};

class InstanceLockTest : public ::testing::Test {
 protected:
  // Declared before lock_dir_, whose initializer reads its path.
  test_support::TempDir dir_;
  test_support::ScopedEnv lock_dir_{"VEXAKEY_INSTANCE_LOCK_DIR", dir_.path().string()};
};

TEST_F(InstanceLockTest, FirstInstanceCreatesTheLock) {
  const InstanceLock lock(kUserEdition);
  EXPECT_EQ(lock.creation(), InstanceLock::kCreated);
  EXPECT_TRUE(lock.held());
}

TEST_F(InstanceLockTest, SecondLockOfTheSameNameReportsAlreadyExistsUntilTheFirstGoes) {
  {
    const InstanceLock first(kUserEdition);
    const InstanceLock second(kUserEdition);
    EXPECT_EQ(second.creation(), InstanceLock::kAlreadyExists);
    EXPECT_FALSE(second.held());
  }
  const InstanceLock third(kUserEdition);
  EXPECT_EQ(third.creation(), InstanceLock::kCreated);
}

TEST_F(InstanceLockTest, TheTwoEditionsRunSideBySide) {
  const InstanceLock user(kUserEdition);
  const InstanceLock admin(kAdminEdition);
  EXPECT_TRUE(user.held());
  EXPECT_TRUE(admin.held());
}

TEST_F(InstanceLockTest, AnotherLiveProcessHoldsItUntilKilled) {
  Holder holder(kUserEdition);
  ASSERT_TRUE(holder.reported());
  ASSERT_EQ(holder.creation(), InstanceLock::kCreated);
  // The temporary lock is gone at the end of this statement, so it cannot get in the way of the
  // check after the kill.
  EXPECT_EQ(InstanceLock(kUserEdition).creation(), InstanceLock::kAlreadyExists);
  holder.Kill();
  EXPECT_EQ(InstanceLock(kUserEdition).creation(), InstanceLock::kCreated);
}

TEST_F(InstanceLockTest, AProgramTheHolderStartedDoesNotKeepIt) {
  Holder holder(kUserEdition, /*start_child=*/true);
  ASSERT_TRUE(holder.reported());
  // A pid of 0 would make the kill calls below address the test's own process group.
  ASSERT_GT(holder.child(), 0);
  holder.Kill();
  // Signal 0 delivers nothing and just tells whether the process exists. The child must still be
  // running, or the free lock below would prove nothing about inherited descriptors.
  EXPECT_EQ(::kill(holder.child(), 0), 0) << "the child should outlive the holder";
  EXPECT_EQ(InstanceLock(kUserEdition).creation(), InstanceLock::kCreated);
  ::kill(holder.child(), SIGKILL);
}

TEST_F(InstanceLockTest, LockFileNameCarriesNoCharacterOfTheName) {
  const std::filesystem::path user = InstanceLock::LockFilePath(kUserEdition);
  const std::filesystem::path admin = InstanceLock::LockFilePath(kAdminEdition);
  EXPECT_EQ(user.parent_path(), dir_.path());
  EXPECT_NE(user, admin);
  EXPECT_EQ(user.filename().string().find_first_of("\\{}"), std::string::npos);
}

TEST_F(InstanceLockTest, APlantedLinkOrDirectoryIsNotUsed) {
  // The target does not exist, so an open that followed the link and created the file would leave
  // it behind; the check below shows it did not.
  const std::filesystem::path target = dir_.path() / "elsewhere";
  std::filesystem::create_symlink(target, InstanceLock::LockFilePath(kUserEdition));
  EXPECT_EQ(InstanceLock(kUserEdition).creation(), InstanceLock::kAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(target));

  std::filesystem::create_directory(InstanceLock::LockFilePath(kAdminEdition));
  EXPECT_EQ(InstanceLock(kAdminEdition).creation(), InstanceLock::kAccessDenied);
}

}  // namespace
