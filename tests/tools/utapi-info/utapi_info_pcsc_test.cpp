// utapi-info as a user runs it with pcscd: it lists the virtual reader, and the token's
// serial, ATR and label through the token library. Skipped, with the reason, where
// pcscd or vpcd is missing.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "pcscd_fixture.h"
#include "setup_skip.h"

namespace {

extern "C" char** environ;

// Runs the program (no shell) and returns its standard output.
std::string Output(const std::string& program) {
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
  if (spawned == 0) ::waitpid(pid, nullptr, 0);
  return text;
}

TEST(UtapiInfoThroughPcscd, ListsTheVirtualReaderAndTheTokensSerial) {
  test_support::PcscdWithVirtualReaders pcscd;
  if (!pcscd.skip_reason().empty()) return test_support::SkipForMissingSetup(pcscd.skip_reason());
  pcscd.Insert(pcscd.FactoryFresh("key", 3, "01020A0B0C0D0EFF"), 1);
  const std::string out = Output(UTAPI_INFO_PROGRAM);
  EXPECT_NE(out.find("Virtual PCD 00 00\n  no token\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Virtual PCD 00 01\n  serial 01020A0B0C0D0EFF\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  label  \"HyddYxmn\"\n"), std::string::npos) << out;
}

}  // namespace
