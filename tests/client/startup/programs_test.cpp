// The base directory's programs as the login session or a script starts them: AutoStart
// starts the client beside its own file in automatic mode with no PIN on any command
// line, and the client logs in with the PIN kept for auto connect or handed over on a
// descriptor, using the tools folder beside its own file however it was started and the
// user's work folder; ipseclose removes a left-over IPsec policy and empties its Run value.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_world.h"
#include "sim_tokens.h"
#include "spawned_program.h"
#include "startup_world.h"
#include "vexakey/startup/auto_connect_pin.h"
#include "vexakey/startup/run_values.h"

namespace {

using startup_test::FileText;
using startup_test::ReadExec;
using startup_test::StartupWorld;

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

Finished RunToEnd(const std::vector<std::string>& arguments, const std::filesystem::path& output_dir) {
  test_support::SpawnedProgram program(arguments, test_support::OutputIn(output_dir));
  EXPECT_TRUE(program.started()) << arguments[0];
  const int exit_code = program.Wait();
  return {exit_code, program.Out(), program.Err()};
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

// A stand-in client that records where it runs and what it was given, in VexaKey.args.
void WriteStandInClient(const std::filesystem::path& base) {
  const std::filesystem::path client = base / "VexaKey";
  std::ofstream(client) << "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"$0.args\"\n";
  std::filesystem::permissions(client, std::filesystem::perms::owner_all);
}

// A copy of the build's base directory, and a simulated key in reader 0 that the client
// logs in to with kUserPin only.
std::filesystem::path ProvisionedBase(const StartupWorld& world, test_support::SimTokens& tokens) {
  tokens.CreateFactoryFresh("alice", 2, e2e::kSerial);
  tokens.Insert("alice", 0);
  EXPECT_EQ(e2e::ProvisionKey(tokens.ReaderName(0), "127.0.0.1"), "");  // the user PIN is now kUserPin
  const std::filesystem::path base = world.dir.path() / "base";
  std::filesystem::copy(VEXAKEY_DIST_DIR, base, std::filesystem::copy_options::recursive);
  return base;
}

// The ways a session or a script starts a program of the base directory: `name` is the
// program's file there. Links to it wait in `home` (the working directory an autostart
// entry gives) and in a folder at the head of PATH.
struct StartWay {
  const char* how;
  std::string program;
  std::filesystem::path working_dir;
  bool path_lookup;
};

std::vector<StartWay> StartWays(const std::filesystem::path& base, const std::string& name,
                                const std::filesystem::path& home, const std::filesystem::path& bin) {
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(base / name, home / "linked");
  std::filesystem::create_symlink(base / name, bin / name);
  return {{"by a relative path", "./" + name, base, false},
          {"by a relative path from another folder", (std::filesystem::relative(base, home) / name).string(), home,
           false},
          {"through a link in another folder", (home / "linked").string(), home, false},
          {"by a PATH lookup that finds a link", name, home, true}};
}

std::string PathWithFirst(const std::filesystem::path& folder) {
  const char* path = std::getenv("PATH");
  return folder.string() + ":" + (path ? path : "/usr/bin:/bin");
}

// True when `pid` holds a descriptor open on the pipe `fd` is one end of.
bool HoldsPipeOf(pid_t pid, int fd) {
  struct stat pipe {};
  if (::fstat(fd, &pipe) != 0) return false;
  const std::string name = "pipe:[" + std::to_string(pipe.st_ino) + "]";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (std::filesystem::read_symlink(entry.path(), error).string() == name) return true;
  }
  return false;
}

// The command the auto-connect entry starts once the client wrote its Run value.
std::vector<std::string> AutoConnectEntryCommand(const StartupWorld& world, const std::filesystem::path& base) {
  vexakey::startup::WriteRunValue(vexakey::startup::kAutoStartValue,
                                  base.string() + std::string(vexakey::startup::kAutoStartCommand));
  const std::string entry = FileText(world.Autostart() / "vexakey-autostart.desktop");
  const auto exec = entry.find("\nExec=");
  if (exec == std::string::npos) return {};
  const auto end = entry.find('\n', exec + 1);
  return ReadExec(entry.substr(exec + 6, end - exec - 6));
}

TEST(AutoStartProgram, StartsTheClientBesideItWithOnlyTheAutomaticSwitch) {
  StartupWorld world;
  const std::filesystem::path base = MakeBase(world, "base dir", {"AutoStart"});
  WriteStandInClient(base);
  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin(e2e::kUserPin));

  const std::vector<std::string> command = AutoConnectEntryCommand(world, base);
  ASSERT_EQ(command, (std::vector<std::string>{(base / "AutoStart").string(), "-A"}));
  const Finished finished = RunToEnd(command, world.dir.path());
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  EXPECT_EQ(FileText(base / "VexaKey.args"), base.string() + "\n-A\n");
}

// Its own file as the system knows it names the client's folder: neither a link it was
// started through nor the working directory does.
TEST(AutoStartProgram, FindsTheClientBesideItsOwnFileHoweverItIsStarted) {
  StartupWorld world;
  const std::filesystem::path base = MakeBase(world, "base dir", {"AutoStart"});
  WriteStandInClient(base);
  const std::filesystem::path bin = world.dir.path() / "bin";
  const std::vector<StartWay> ways = StartWays(base, "AutoStart", world.dir.path() / "home", bin);
  const test_support::ScopedEnv path("PATH", PathWithFirst(bin));
  for (const StartWay& way : ways) {
    std::filesystem::remove(base / "VexaKey.args");
    test_support::SpawnedProgram program(
        {way.program, "-A"},
        {.output_dir = world.dir.path(), .working_dir = way.working_dir, .path_lookup = way.path_lookup,
         .descriptor_3 = -1});
    ASSERT_TRUE(program.started()) << way.how;
    EXPECT_EQ(program.Wait(), 0) << way.how << ": " << program.Err();
    EXPECT_EQ(FileText(base / "VexaKey.args"), base.string() + "\n-A\n") << way.how;
  }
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
  const std::filesystem::path base = ProvisionedBase(world, tokens);
  ASSERT_FALSE(testing::Test::HasFailure());
  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin(e2e::kUserPin));

  const std::vector<std::string> command = AutoConnectEntryCommand(world, base);
  ASSERT_EQ(command, (std::vector<std::string>{(base / "AutoStart").string(), "-A"}));
  test_support::SpawnedProgram client(command, test_support::OutputIn(world.dir.path()));
  ASSERT_TRUE(client.started());
  // AutoStart became the client: the process list shows the client with "-A" alone.
  const bool shown = WaitUntil([&] { return ProcessArguments(client.pid()).find("/VexaKey") != std::string::npos; },
                               std::chrono::seconds(10));
  EXPECT_TRUE(shown);
  EXPECT_EQ(ProcessArguments(client.pid()), (base / "VexaKey").string() + " -A ");
  // The connection starts only once the PIN login succeeded. The factory-default PIN,
  // which the client falls back on without a kept PIN, is not this key's PIN.
  const std::filesystem::path log = world.user_folders.LogFile();
  const bool logged_in = WaitUntil(
      [&] { return FileText(log).find("Start connection and challenge response protocol.") != std::string::npos; },
      std::chrono::seconds(30));
  EXPECT_TRUE(logged_in) << FileText(log) << client.Err();
  EXPECT_EQ(FileText(log).find(e2e::kUserPin), std::string::npos);
  EXPECT_EQ(client.Err().find(e2e::kUserPin), std::string::npos);
  for (const std::filesystem::path& folder : {base, base / "tools"}) {
    EXPECT_FALSE(std::filesystem::exists(folder / "Vexakey.txt")) << "the one log is in the state folder";
  }
}

// A script hands the PIN over on a descriptor, so that it is never an argument. The
// login needs that PIN (nothing is kept for auto connect, and the factory-default PIN is
// not this key's); the getweb it runs is the one in the tools folder beside the
// program's own file, whatever the start, and it runs in the user's work folder; and the
// descriptor is not left open for the programs it starts.
TEST(ClientProgram, AnAutomaticStartWithThePinOnADescriptorLogsInFromItsOwnFolder) {
  StartupWorld world;
  const test_support::TempDir locks;
  const test_support::ScopedEnv lock_env("VEXAKEY_INSTANCE_LOCK_DIR", locks.path().string());
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "");
  const test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.05");
  test_support::SimTokens tokens{1};
  const std::filesystem::path base = ProvisionedBase(world, tokens);
  ASSERT_FALSE(testing::Test::HasFailure());
  const std::filesystem::path home = world.dir.path() / "home";
  const std::filesystem::path bin = world.dir.path() / "bin";
  const std::vector<StartWay> ways = StartWays(base, "VexaKey", home, bin);
  const test_support::ScopedEnv path("PATH", PathWithFirst(bin));
  const std::filesystem::path log = world.user_folders.LogFile();
  const std::filesystem::path work_folder = world.user_folders.WorkFolder();

  for (const StartWay& way : ways) {
    std::filesystem::remove(log);
    int pipe_ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);  // the client gets the read end as 3 only
    const std::string line = std::string(e2e::kUserPin) + "\n";
    ASSERT_EQ(::write(pipe_ends[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(pipe_ends[1]);
    test_support::SpawnedProgram client({way.program, "-A", "--pin-fd", "3"},
                                        {.output_dir = world.dir.path(), .working_dir = way.working_dir,
                                         .path_lookup = way.path_lookup, .descriptor_3 = pipe_ends[0]});
    ASSERT_TRUE(client.started()) << way.how;
    const bool logged_in = WaitUntil(
        [&] { return FileText(log).find("Start connection and challenge response protocol.") != std::string::npos; },
        std::chrono::seconds(30));
    EXPECT_TRUE(logged_in) << way.how << ": " << FileText(log) << client.Err();
    std::error_code gone;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(client.pid()) + "/cwd", gone), work_folder)
        << way.how;
    EXPECT_FALSE(HoldsPipeOf(client.pid(), pipe_ends[0])) << way.how;
    ::close(pipe_ends[0]);
    EXPECT_EQ(client.Err().find(e2e::kUserPin), std::string::npos) << way.how;
  }
  EXPECT_EQ(FileText(log).find(e2e::kUserPin), std::string::npos);
}

TEST(IpsecloseProgram, RemovesTheLeftOverPolicyWithTheClientsToolAndEmptiesItsRunValue) {
  StartupWorld world;
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "5.1");
  const test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "2");  // each removal command ends within its pause
  const std::filesystem::path base = MakeBase(world, "base", {"ipseclose"});
  vexakey::startup::WriteRunValue(vexakey::startup::kCloseValue,
                                  base.string() + std::string(vexakey::startup::kIpsecCloseCommand));
  const std::string entry = FileText(world.Autostart() / "vexakey-close.desktop");
  const auto exec = entry.find("\nExec=");
  ASSERT_NE(exec, std::string::npos) << entry;
  const std::vector<std::string> command = ReadExec(entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6));
  ASSERT_EQ(command, (std::vector<std::string>{(base / "ipseclose").string(), "-c"}));

  const Finished finished = RunToEnd(command, world.dir.path());
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  EXPECT_NE(finished.err.find("IPsec policy removed (system class xp)"), std::string::npos) << finished.err;
  // The recorder in the tool file notes each call beside itself, in the client's work
  // folder; nothing is written beside the program.
  const std::filesystem::path work_folder = world.user_folders.WorkFolder();
  const std::string calls = FileText(work_folder / "ipsec-tool-calls.txt");
  EXPECT_EQ(calls, "SetIPSec\t-w\tREG\t-p\tTo_Router\t-y\nSetIPSec\t-w\tREG\t-p\tTo_Router\t-o\n") << calls;
  EXPECT_FALSE(std::filesystem::exists(work_folder / "SetIPSec.exe"));
  EXPECT_TRUE(std::filesystem::is_empty(base / "tools"));
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue), "");
  EXPECT_FALSE(std::filesystem::exists(world.Autostart() / "vexakey-close.desktop"));
}

TEST(IpsecloseProgram, OnASystemWithoutAPolicyToolItOnlyEmptiesTheRunValue) {
  StartupWorld world;
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "");
  const std::filesystem::path base = MakeBase(world, "base", {"ipseclose"});
  const std::string program = (base / "ipseclose").string();
  vexakey::startup::WriteRunValue(vexakey::startup::kCloseValue,
                                  base.string() + std::string(vexakey::startup::kIpsecCloseCommand));

  const Finished finished = RunToEnd({program, "-c"}, world.dir.path());
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  EXPECT_NE(finished.err.find("nothing to remove"), std::string::npos) << finished.err;
  EXPECT_TRUE(std::filesystem::is_empty(base / "tools"));
  EXPECT_TRUE(std::filesystem::is_empty(world.user_folders.WorkFolder()));
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue), "");
  EXPECT_FALSE(std::filesystem::exists(world.Autostart() / "vexakey-close.desktop"));

  EXPECT_EQ(RunToEnd({program, "--help"}, world.dir.path()).exit_code, 0);
  for (const char* wrong : {"", "-A", "/c"}) {
    const Finished refused = RunToEnd({program, wrong}, world.dir.path());
    EXPECT_EQ(refused.exit_code, 2) << wrong;
    EXPECT_NE(refused.err.find("Usage: ipseclose -c"), std::string::npos) << refused.err;
  }
}

TEST(IpsecloseProgram, RefusesAWorkFolderOthersMayUseAndSaysWhy) {
  StartupWorld world;
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "5.1");
  const std::filesystem::path base = MakeBase(world, "base", {"ipseclose"});
  const std::filesystem::path work_folder = world.user_folders.WorkFolder();
  std::filesystem::create_directories(work_folder);
  std::filesystem::permissions(work_folder.parent_path(), std::filesystem::perms::owner_all);
  std::filesystem::permissions(work_folder, std::filesystem::perms::owner_all | std::filesystem::perms::others_all);
  vexakey::startup::WriteRunValue(vexakey::startup::kCloseValue,
                                  base.string() + std::string(vexakey::startup::kIpsecCloseCommand));

  const Finished finished = RunToEnd({(base / "ipseclose").string(), "-c"}, world.dir.path());
  EXPECT_EQ(finished.exit_code, 1) << finished.err;
  EXPECT_NE(finished.err.find("cannot use the work folder " + work_folder.string() +
                              ": others may use it (its mode must be 0700)"),
            std::string::npos)
      << finished.err;
  EXPECT_TRUE(std::filesystem::is_empty(work_folder)) << "no tool was written where others may reach it";
  EXPECT_TRUE(std::filesystem::is_empty(base / "tools"));
}

}  // namespace
