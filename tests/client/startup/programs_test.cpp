// The base directory's programs as the login session starts them: AutoStart starts the
// client in automatic mode with no PIN on any command line, and the client logs in with
// the PIN kept for auto connect; ipseclose removes a left-over IPsec policy and empties
// its Run value.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/startup/auto_connect_pin.h"
#include "client/startup/run_values.h"
#include "e2e_world.h"
#include "sim_tokens.h"
#include "startup_world.h"

extern char** environ;

namespace {

using startup_test::FileText;
using startup_test::ReadExec;
using startup_test::StartupWorld;

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class Program {
 public:
  // Starts `arguments` (the first names the program) without a shell, in `working_dir`,
  // with the environment of the test and standard output and error in files.
  Program(const std::vector<std::string>& arguments, const std::filesystem::path& output_dir)
      : out_(output_dir / "out.txt"), err_(output_dir / "err.txt") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);  // only the process this test started
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  Finished Wait() {
    int status = 0;
    Finished finished;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
    pid_ = -1;
    finished.out = FileText(out_);
    finished.err = FileText(err_);
    return finished;
  }

  std::string Err() const { return FileText(err_); }

 private:
  pid_t pid_ = -1;
  std::filesystem::path out_;
  std::filesystem::path err_;
};

Finished RunToEnd(const std::vector<std::string>& arguments, const std::filesystem::path& output_dir) {
  Program program(arguments, output_dir);
  EXPECT_TRUE(program.started()) << arguments[0];
  return program.Wait();
}

// What the process list shows of a process: its arguments, each followed by a blank.
std::string ProcessArguments(pid_t pid) {
  std::string text = FileText("/proc/" + std::to_string(pid) + "/cmdline");
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// The base directory a test starts programs in: `programs` copied from the build.
std::filesystem::path MakeBase(const StartupWorld& world, const std::string& name,
                               const std::vector<std::string>& programs) {
  const std::filesystem::path base = world.dir.path() / name;
  std::filesystem::create_directories(base / "tools");
  for (const std::string& program : programs) {
    std::filesystem::copy_file(std::filesystem::path(VEXAKEY_DIST_DIR) / program, base / program);
  }
  return base;
}

// The command the auto-connect entry starts once the client wrote its Run value.
std::vector<std::string> AutoConnectEntryCommand(const StartupWorld& world, const std::filesystem::path& base) {
  client::WriteRunValue(client::kAutoStartValue, base.string() + std::string(client::kAutoStartCommand));
  const std::string entry = FileText(world.Autostart() / "vexakey-autostart.desktop");
  const auto exec = entry.find("\nExec=");
  if (exec == std::string::npos) return {};
  const auto end = entry.find('\n', exec + 1);
  return ReadExec(entry.substr(exec + 6, end - exec - 6));
}

TEST(AutoStartProgram, StartsTheClientBesideItWithOnlyTheAutomaticSwitch) {
  StartupWorld world;
  const std::filesystem::path base = MakeBase(world, "base dir", {"AutoStart"});
  // A stand-in client that records where it runs and what it was given.
  const std::filesystem::path client = base / "VexaKey";
  std::ofstream(client) << "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"$0.args\"\n";
  std::filesystem::permissions(client, std::filesystem::perms::owner_all);
  ASSERT_TRUE(client::KeepAutoConnectPin(e2e::kUserPin));

  const std::vector<std::string> command = AutoConnectEntryCommand(world, base);
  ASSERT_EQ(command, (std::vector<std::string>{(base / "AutoStart").string(), "-A"}));
  const Finished finished = RunToEnd(command, world.dir.path());
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  EXPECT_EQ(FileText(base / "VexaKey.args"), base.string() + "\n-A\n");
}

TEST(AutoStartProgram, RefusesAnyOtherCommandLineAndExplainsItself) {
  StartupWorld world;
  const std::filesystem::path base = MakeBase(world, "base", {"AutoStart"});
  const std::string program = (base / "AutoStart").string();
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string in_out;
    std::string in_err;
  };
  const Case cases[] = {
      {{program, "--help"}, 0, "Usage: AutoStart -A", ""},
      {{program}, 2, "", "expects exactly the switch -A"},
      {{program, "-A", "-P:246810"}, 2, "", "expects exactly the switch -A"},
      {{program, "-c"}, 2, "", "Usage: AutoStart -A"},
      {{program, "-A"}, 1, "", "cannot start the client " + (base / "VexaKey").string()},  // no client beside it
  };
  for (const Case& c : cases) {
    const Finished finished = RunToEnd(c.arguments, world.dir.path());
    EXPECT_EQ(finished.exit_code, c.exit_code) << c.arguments.back();
    EXPECT_NE(finished.out.find(c.in_out), std::string::npos) << finished.out;
    EXPECT_NE(finished.err.find(c.in_err), std::string::npos) << finished.err;
    EXPECT_EQ(finished.err.find("246810"), std::string::npos);
  }
}

TEST(AutoStartProgram, TheClientItStartsLogsInWithTheKeptPinOnASimulatedKey) {
  StartupWorld world;
  const test_support::TempDir locks;
  const test_support::ScopedEnv lock_env("VEXAKEY_INSTANCE_LOCK_DIR", locks.path().string());
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "");
  const test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.05");
  test_support::SimTokens tokens{1};
  tokens.CreateFactoryFresh("alice", 2, e2e::kSerial);
  tokens.Insert("alice", 0);
  ASSERT_EQ(e2e::ProvisionKey(tokens.ReaderName(0), "127.0.0.1"), "");  // the user PIN is now kUserPin
  const std::filesystem::path base = world.dir.path() / "base";
  std::filesystem::copy(VEXAKEY_DIST_DIR, base, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(client::KeepAutoConnectPin(e2e::kUserPin));

  const std::vector<std::string> command = AutoConnectEntryCommand(world, base);
  ASSERT_EQ(command, (std::vector<std::string>{(base / "AutoStart").string(), "-A"}));
  Program client(command, world.dir.path());
  ASSERT_TRUE(client.started());
  // AutoStart became the client: the process list shows the client with "-A" alone.
  const bool shown = WaitUntil([&] { return ProcessArguments(client.pid()).find("/VexaKey") != std::string::npos; },
                               std::chrono::seconds(10));
  EXPECT_TRUE(shown);
  EXPECT_EQ(ProcessArguments(client.pid()), (base / "VexaKey").string() + " -A ");
  // The connection starts only once the PIN login succeeded. The factory-default PIN,
  // which the client falls back on without a kept PIN, is not this key's PIN.
  const std::filesystem::path log = base / "tools" / "Vexakey.txt";
  const bool logged_in = WaitUntil(
      [&] { return FileText(log).find("Start connection and challenge response protocol.") != std::string::npos; },
      std::chrono::seconds(30));
  EXPECT_TRUE(logged_in) << FileText(log) << client.Err();
  EXPECT_EQ(FileText(log).find(e2e::kUserPin), std::string::npos);
  EXPECT_EQ(client.Err().find(e2e::kUserPin), std::string::npos);
}

TEST(IpsecloseProgram, RemovesTheLeftOverPolicyWithTheClientsToolAndEmptiesItsRunValue) {
  StartupWorld world;
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "5.1");
  const test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "2");  // each removal command ends within its pause
  const std::filesystem::path base = MakeBase(world, "base", {"ipseclose"});
  client::WriteRunValue(client::kCloseValue, base.string() + std::string(client::kIpsecCloseCommand));
  const std::string entry = FileText(world.Autostart() / "vexakey-close.desktop");
  const auto exec = entry.find("\nExec=");
  ASSERT_NE(exec, std::string::npos) << entry;
  const std::vector<std::string> command = ReadExec(entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6));
  ASSERT_EQ(command, (std::vector<std::string>{(base / "ipseclose").string(), "-c"}));

  const Finished finished = RunToEnd(command, world.dir.path());
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  EXPECT_NE(finished.err.find("IPsec policy removed (system class xp)"), std::string::npos) << finished.err;
  // The recorder in the tool file notes each call beside itself, in the tools folder.
  const std::string calls = FileText(base / "tools" / "ipsec-tool-calls.txt");
  EXPECT_EQ(calls, "SetIPSec\t-w\tREG\t-p\tTo_Router\t-y\nSetIPSec\t-w\tREG\t-p\tTo_Router\t-o\n") << calls;
  EXPECT_FALSE(std::filesystem::exists(base / "tools" / "SetIPSec.exe"));
  EXPECT_EQ(client::ReadRunValue(client::kCloseValue), "");
  EXPECT_FALSE(std::filesystem::exists(world.Autostart() / "vexakey-close.desktop"));
}

TEST(IpsecloseProgram, OnASystemWithoutAPolicyToolItOnlyEmptiesTheRunValue) {
  StartupWorld world;
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "");
  const std::filesystem::path base = MakeBase(world, "base", {"ipseclose"});
  const std::string program = (base / "ipseclose").string();
  client::WriteRunValue(client::kCloseValue, base.string() + std::string(client::kIpsecCloseCommand));

  const Finished finished = RunToEnd({program, "-c"}, world.dir.path());
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  EXPECT_NE(finished.err.find("nothing to remove"), std::string::npos) << finished.err;
  EXPECT_TRUE(std::filesystem::is_empty(base / "tools"));
  EXPECT_EQ(client::ReadRunValue(client::kCloseValue), "");
  EXPECT_FALSE(std::filesystem::exists(world.Autostart() / "vexakey-close.desktop"));

  EXPECT_EQ(RunToEnd({program, "--help"}, world.dir.path()).exit_code, 0);
  for (const char* wrong : {"", "-A", "/c"}) {
    const Finished refused = RunToEnd({program, wrong}, world.dir.path());
    EXPECT_EQ(refused.exit_code, 2) << wrong;
    EXPECT_NE(refused.err.find("Usage: ipseclose -c"), std::string::npos) << refused.err;
  }
}

}  // namespace
