// ipseclose --guard: the guard a client starts with its tunnel. Killed, the client leaves
// nothing behind (tunnel, connection file, Run value, getweb runs, reply files); a
// client that removes its tunnel itself, or starts a newer guard, ends the guard with
// nothing done; the signals of a logout do not end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "file_facts.h"
#include "guard_world.h"
#include "program_run.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/tunnel/tunnel_file.h"

namespace guard_test {
namespace {

// What a removal after a client that is gone runs: the tunnel taken down without
// waiting for the router, then the connection and its secret unloaded.
const std::vector<std::string> kForcedRemoval = {
    "--terminate --ike vexakey --force --timeout 2",
    "--list-conns --raw",
    "--load-creds --noprompt --clear --file vexakey-empty.conf",
    "--load-conns --file vexakey-empty.conf",
};

bool ExitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.LeaveTunnel()); }

  // The guard has announced itself: it watches from now on.
  bool Watching(pid_t guard) {
    return GuardWorld::WaitUntil([&] { return world.Marker() == std::to_string(guard); });
  }

  void ExpectEverythingRemoved() {
    EXPECT_EQ(world.SwanctlCalls(), kForcedRemoval);
    EXPECT_FALSE(std::filesystem::exists(world.connection));
    EXPECT_TRUE(std::filesystem::is_empty(world.tunnel)) << "the marker or the empty file was left";
    EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue), "");
    for (const std::string& name : GuardWorld::ReplyFiles()) {
      EXPECT_FALSE(std::filesystem::exists(world.working / name)) << name;
    }
  }

  void ExpectNothingDone() {
    EXPECT_EQ(world.SwanctlCalls(), std::vector<std::string>{});
    EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue),
              world.base.string() + "\\ipseclose.exe -c");
    for (const std::string& name : GuardWorld::ReplyFiles()) {
      EXPECT_TRUE(std::filesystem::exists(world.working / name)) << name;
    }
  }

  GuardWorld world;
};

TEST_F(GuardTest, KilledClientLeavesNothingBehindAndTheLogoutSignalsDoNotEndTheGuard) {
  const pid_t getweb = world.StartProgram("tools/getweb");
  const pid_t other_program = world.StartProgram("tools/other");  // the same program elsewhere
  const bool root = ::geteuid() == 0;
  const pid_t getweb_of_another_user = root ? world.StartProgram("tools/getweb", true) : -1;
  std::filesystem::create_directories(world.user_folders.LogFile().parent_path());
  std::ofstream(world.user_folders.LogFile()) << "the client's log\n";
  std::ofstream(world.elsewhere / "startvpn.txt") << "not the client's\n";  // the guard's own working folder
  const GuardWorld::FakeClient fake = world.StartFakeClient();
  ASSERT_GT(fake.guard, 0);
  ASSERT_TRUE(Watching(fake.guard)) << test_support::FileText(world.dir.path() / "guard.log");
  for (const int logout_signal : {SIGTERM, SIGHUP, SIGINT}) ::kill(fake.guard, logout_signal);

  ::kill(fake.client, SIGKILL);
  ::waitpid(fake.client, nullptr, 0);
  const std::optional<int> guard_end = GuardWorld::AwaitExit(fake.guard);
  EXPECT_TRUE(ExitedWith(guard_end, 0)) << (guard_end ? *guard_end : -1) << " "
                                        << test_support::FileText(world.dir.path() / "guard.log");
  ExpectEverythingRemoved();
  EXPECT_EQ(test_support::FileText(world.user_folders.LogFile()), "the client's log\n");
  EXPECT_EQ(test_support::FileText(world.elsewhere / "startvpn.txt"), "not the client's\n");
  const std::optional<int> getweb_end = GuardWorld::AwaitExit(getweb);
  EXPECT_TRUE(getweb_end && WIFSIGNALED(*getweb_end) && WTERMSIG(*getweb_end) == SIGTERM);
  EXPECT_TRUE(GuardWorld::StillRuns(other_program));
  if (root) {
    EXPECT_TRUE(GuardWorld::StillRuns(getweb_of_another_user)) << "a getweb of another user was ended";
  }
}

TEST_F(GuardTest, TunnelRemovedByTheClientEndsTheGuardWithNothingDone) {
  const pid_t getweb = world.StartProgram("tools/getweb");
  const pid_t guard = world.StartGuard(::getpid());  // this process plays the client
  ASSERT_TRUE(Watching(guard)) << test_support::FileText(world.dir.path() / "guard.log");
  ASSERT_TRUE(vexakey::tunnel::WipeAndDeleteFile(world.connection));  // as a Disconnect does

  EXPECT_TRUE(ExitedWith(GuardWorld::AwaitExit(guard), 0));
  ExpectNothingDone();
  EXPECT_TRUE(GuardWorld::StillRuns(getweb));
  EXPECT_TRUE(std::filesystem::is_empty(world.tunnel)) << "the guard left its marker";
}

// A guard whose client is already gone when it looks cleans up at once: the id is
// nobody's any more, or another process's that is not the guard's parent.
TEST_F(GuardTest, ClientGoneBeforeTheGuardLookedIsCleanedUpAfterAtOnce) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  const pid_t not_the_parent = world.StartProgram("tools/other");
  struct Case {
    const char* what;
    pid_t client;
  };
  for (const Case& c : {Case{"an ended process", ended}, Case{"a process that is not the parent", not_the_parent}}) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(world.LeaveTunnel());
    EXPECT_TRUE(ExitedWith(GuardWorld::AwaitExit(world.StartGuard(c.client)), 0));
    ExpectEverythingRemoved();
  }
}

// A connect that installs the tunnel again without removing it (the next address or
// port) starts a newer guard: the older one ends, and after a Disconnect none is left.
TEST_F(GuardTest, NewerGuardTakesOverSoGuardsDoNotPileUp) {
  const pid_t older = world.StartGuard(::getpid());
  ASSERT_TRUE(Watching(older));
  ASSERT_TRUE(vexakey::tunnel::WritePrivateFile(world.connection, "connections {\n  vexakey {\n  }\n}\n"));
  const pid_t newer = world.StartGuard(::getpid());

  EXPECT_TRUE(ExitedWith(GuardWorld::AwaitExit(older), 0));
  EXPECT_TRUE(GuardWorld::StillRuns(newer));
  EXPECT_EQ(world.Marker(), std::to_string(newer));
  ASSERT_TRUE(vexakey::tunnel::WipeAndDeleteFile(world.connection));
  EXPECT_TRUE(ExitedWith(GuardWorld::AwaitExit(newer), 0));
  ExpectNothingDone();
}

TEST_F(GuardTest, ACommandLineWithoutAUsableProcessIdIsRefused) {
  const std::string program = (world.base / "ipseclose").string();
  const std::vector<std::vector<std::string>> wrong = {
      {"--guard"}, {"--guard", ""}, {"--guard", "12x"}, {"--guard", "0"}, {"--guard", "-5"},
      {"--guard", "99999999999999999999"}, {"--guard", "12", "13"}, {"-c", "--guard", "12"}};
  for (const std::vector<std::string>& arguments : wrong) {
    std::vector<std::string> command = {program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const test_support::ProgramRun run = test_support::RunWithSecretsOnFd3(command, "", world.dir.path());
    EXPECT_EQ(run.status, 2) << command.back();
    EXPECT_NE(run.err.find("ipseclose --guard PID"), std::string::npos) << run.err;
  }
  ExpectNothingDone();
  const test_support::ProgramRun help = test_support::RunWithSecretsOnFd3({program, "--help"}, "", world.dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--guard PID"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace guard_test
