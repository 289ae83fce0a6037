// utapi-info as a user runs it with pcscd: it lists the virtual readers, the token's
// serial, ATR and label through the token library, a card that is not ours as such, and
// exits non-zero, saying why, when a reader could not be read. Skipped, with the reason,
// where pcscd or vpcd is missing.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "pcscd_fixture.h"
#include "setup_skip.h"

namespace {

extern "C" char** environ;

struct ProgramRun {
  std::string out;
  int exit_status = -1;
};

// Runs the program (no shell): its standard output and exit status.
ProgramRun Output(const std::string& program) {
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  return {text, spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class UtapiInfoThroughPcscd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pcscd.skip_reason().empty()) return test_support::SkipForMissingSetup(pcscd.skip_reason());
  }
  test_support::PcscdWithVirtualReaders pcscd;
};

TEST_F(UtapiInfoThroughPcscd, ListsTheVirtualReaderAndTheTokensSerial) {
  pcscd.Insert(pcscd.FactoryFresh("key", 3, "01020A0B0C0D0EFF"), 1);
  const ProgramRun run = Output(UTAPI_INFO_PROGRAM);
  EXPECT_NE(run.out.find("Virtual PCD 00 00\n  no token\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Virtual PCD 00 01\n  serial 01020A0B0C0D0EFF\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  label  \"HyddYxmn\"\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.exit_status, 0) << run.out;
}

// A card that is not one of our keys is listed as such, with its ATR, and gets nothing
// but the SELECT of the master file; it was read, so the exit status stays 0.
TEST_F(UtapiInfoThroughPcscd, ListsAForeignCardAsNotAKey) {
  const auto record = pcscd.InsertForeignCard(0);
  pcscd.Insert(pcscd.FactoryFresh("key", 4, "01020A0B0C0D0EFF"), 1);
  const ProgramRun run = Output(UTAPI_INFO_PROGRAM);
  EXPECT_NE(run.out.find("Virtual PCD 00 00\n  not a VexaKey key\n  ATR    3B 9F 95 81 01"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Virtual PCD 00 00\n  serial"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Virtual PCD 00 01\n  serial 01020A0B0C0D0EFF\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.exit_status, 0) << run.out;
  std::ifstream received(record);
  for (std::string line; std::getline(received, line);) EXPECT_EQ(line, "00 A4 00 00, 7 bytes");
}

// A card whose ATR makes no sense cannot be connected to: that reader says why, the other
// is listed all the same, and the exit status tells that not everything was read.
TEST_F(UtapiInfoThroughPcscd, AReaderThatCannotBeReadSaysWhyAndFailsTheRun) {
  pcscd.InsertUnreadableCard(0);
  pcscd.Insert(pcscd.FactoryFresh("key", 2, "01020A0B0C0D0EFF"), 1);
  const ProgramRun run = Output(UTAPI_INFO_PROGRAM);
  EXPECT_NE(run.out.find("Virtual PCD 00 00\n  cannot connect: UTC_E_CARD_UNREADABLE (0x8010000F)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Virtual PCD 00 01\n  serial 01020A0B0C0D0EFF\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.exit_status, 3) << run.out;
}

}  // namespace
