// Ending the programs a process started: only those of the given name, and only its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "temp_dir.h"
#include "vexakey/platform/started_programs.h"

namespace vexakey::platform {
namespace {

// A child running `program` (a link to sleep, so /proc names it after the link).
pid_t StartSleeper(const std::filesystem::path& program) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

bool Running(pid_t pid) {
  std::vector<pid_t> children = RunningChildren();
  return std::find(children.begin(), children.end(), pid) != children.end();
}

TEST(StartedProgramsTest, OnlyTheChildrenOfTheNameEndAndTheRestRunOn) {
  test_support::TempDir dir;
  const std::filesystem::path getweb = dir.path() / "getweb";
  const std::filesystem::path other = dir.path() / "other";
  std::filesystem::create_symlink("/bin/sleep", getweb);
  std::filesystem::create_symlink("/bin/sleep", other);
  const pid_t fetcher = StartSleeper(getweb);
  const pid_t bystander = StartSleeper(other);
  ASSERT_GT(fetcher, 0);
  ASSERT_GT(bystander, 0);
  // The name shows once exec has happened.
  for (int i = 0; i < 200 && !std::filesystem::exists("/proc/" + std::to_string(fetcher) + "/exe"); ++i) ::usleep(5000);
  ::usleep(50000);
  EXPECT_TRUE(Running(fetcher));

  // Nobody reaps here as the launcher's threads would: the ended child shows as a zombie,
  // which counts as gone.
  EXPECT_TRUE(EndStartedPrograms("getweb", 2000));
  int status = 0;
  EXPECT_EQ(::waitpid(fetcher, &status, 0), fetcher);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(Running(bystander));
  ::kill(bystander, SIGKILL);
  ::waitpid(bystander, &status, 0);
}

TEST(StartedProgramsTest, NoChildOfTheNameIsNothingToEnd) { EXPECT_TRUE(EndStartedPrograms("getweb", 100)); }

}  // namespace
}  // namespace vexakey::platform