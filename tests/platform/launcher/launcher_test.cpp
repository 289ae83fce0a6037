// Real programs started through the system launcher. The programs are small scripts
// written for each test (run directly; the launcher itself never uses a shell) and
// standard tools.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "temp_dir.h"
#include "vexakey/platform/launcher.h"

namespace {

using vexakey::platform::CaptureLimits;
using vexakey::platform::CaptureResult;
using vexakey::platform::SetToolsFolder;
using vexakey::platform::SystemLauncher;
using vexakey::platform::ToolsFolder;
using Clock = std::chrono::steady_clock;

void WriteScript(const std::filesystem::path& path, const std::string& body) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement. That matters because Linux
  // refuses to execute a file that is still open for writing.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
}

// A script body that leaves `text` in `file` all at once, so a reader never sees it half made.
// "tools" beside this test program, as the system names its file.
std::filesystem::path OwnProgramToolsFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tools";
}

// A script body that leaves `text` in `file` all at once, so a reader never sees it half made.
std::string Leave(const std::string& text, const std::string& file) {
  // The rename within one directory is atomic. Leave("path", "found.txt") gives `echo path >
  // found.txt.tmp && mv found.txt.tmp found.txt`, so found.txt is either absent or complete.
  return "echo " + text + " > " + file + ".tmp && mv " + file + ".tmp " + file;
}

// A file that cannot be opened reads as empty text. ChildCount and the polling loops rely on this
// instead of handling an error.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Started programs are not waited for: give them a bounded time to leave their mark.
std::string AwaitFile(const std::filesystem::path& path) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    // Existence is taken as completeness, so the program must put the file in place by renaming
    // it, as Leave and WriteRecorder do.
    if (std::filesystem::exists(path)) return FileText(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // No test expects this text, so a timeout shows up as a readable mismatch instead of a hang.
  return "(never written)";
}

// Children of this process that still exist, zombies included.
int ChildCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Processes are the entries of /proc whose names are all digits.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = FileText(entry.path() / "stat");
    // The program name stands in parentheses and may itself contain spaces or a ')'. Searching
    // from the end gets past it: "12 (a) b) S 34" leaves " S 34", which is state S and parent 34.
    const std::size_t paren = stat.rfind(')');
    // A process can vanish between the listing and the read. Its text is then empty, has no
    // parenthesis and is skipped.
    if (paren == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + paren + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid()) ++count;
  }
  return count;
}

// Polls because programs end, and are collected, some time after Start has returned. It must not
// call waitpid itself: that would collect the very zombies that the tests look for.
bool AwaitNoChildren() {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (ChildCount() > 0) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Each test gets its own temporary directory. Programs run in its "tools" subdirectory, which
// leaves the directory above free to show whether anything escaped. The fixture does not create
// "tools": WriteScript does so on the way, and tests that write no script there must do it
// themselves.
class LauncherTest : public ::testing::Test {
 protected:
  std::filesystem::path Work() const { return dir_.path() / "tools"; }
  // A program that records its arguments and working directory in "<mark>.txt".
  void WriteRecorder(const std::filesystem::path& path, const std::string& mark) {
    // The first line is the working directory, then one bracketed line per argument, so that an
    // empty argument shows as [] and spaces stay visible. The mark is a relative name and so lands
    // in the directory the launcher chose.
    WriteScript(path, "{ printf '%s\\n' \"$PWD\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " + mark +
                          ".tmp && mv " + mark + ".tmp " + mark + ".txt");
  }

  // A program that runs until StopWaiter, after `first` (shell commands).
  void WriteWaiter(const std::string& first = "") {
    // `first` is pasted straight before the loop, so it must end with a separator, as "printf
    // partial; " does. The stop file is looked up in the working directory, so the waiter has to
    // be started in Work().
    WriteScript(Work() / "waiter", first + "while [ ! -e stop ]; do sleep 0.05; done");
  }
  // Ends the waiter and waits until it is gone, so that no later test counts it.
  void StopWaiter() {
    std::ofstream(Work() / "stop").flush();
    EXPECT_TRUE(AwaitNoChildren());
  }

  test_support::TempDir dir_;
};

TEST_F(LauncherTest, StartsInTheWorkingDirectoryWithTheArgumentsSplit) {
  WriteRecorder(Work() / "recorder", "args");
  // Covers quoted blanks, an escaped quote and an empty argument in one command; `c\"d` must
  // arrive as c"d and `""` as [].
  ASSERT_TRUE(SystemLauncher().Start(R"(recorder "a b" c\"d -T 30 "")", Work()));
  EXPECT_EQ(AwaitFile(Work() / "args.txt"), Work().string() + "\n[a b]\n[c\"d]\n[-T]\n[30]\n[]\n");
}

TEST_F(LauncherTest, ReturnsWithoutWaitingForTheProgram) {
  WriteWaiter();
  const auto start = Clock::now();
  ASSERT_TRUE(SystemLauncher().Start("waiter", Work()));
  // The stop file is made after this check, so a Start that waited for the program would hang
  // here.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  StopWaiter();
}

TEST_F(LauncherTest, AProgramThatDoesNotExistIsNotStarted) {
  std::filesystem::create_directories(Work());
  EXPECT_FALSE(SystemLauncher().Start("no-such-program-vexakey -x", Work()));
  // The program is missing, not the syntax wrong, so this passes the planning step. The output
  // file must still not be left behind.
  EXPECT_FALSE(SystemLauncher().Start("cmd /c no-such-program-vexakey > out.txt", Work()));
  EXPECT_FALSE(std::filesystem::exists(Work() / "out.txt"));
  EXPECT_FALSE(SystemLauncher().Start("", Work()));
  const CaptureResult capture = SystemLauncher().Capture("no-such-program-vexakey", {}, Work());
  EXPECT_FALSE(capture.started);
  EXPECT_TRUE(capture.output.empty());
  // Counted at once instead of awaited: a failed start must have cleaned up before it returns.
  EXPECT_EQ(ChildCount(), 0);
}

TEST_F(LauncherTest, AWorkingDirectoryThatDoesNotExistStartsNothing) {
  // `true` is found through PATH, so the missing directory is the one reason for this to fail.
  EXPECT_FALSE(SystemLauncher().Start("true", dir_.path() / "missing"));
  EXPECT_FALSE(SystemLauncher().Capture("true", {}, dir_.path() / "missing").started);
  EXPECT_TRUE(AwaitNoChildren());
}

TEST_F(LauncherTest, LooksInTheWorkingDirectoryBeforePath) {
  const std::filesystem::path bin = dir_.path() / "bin";
  WriteScript(Work() / "tool", Leave("working", "found.txt"));
  WriteScript(bin / "tool", Leave("path", "found.txt"));
  // The system directories stay in PATH because the scripts themselves need mv.
  const test_support::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  ASSERT_TRUE(SystemLauncher().Start("tool", Work()));
  EXPECT_EQ(AwaitFile(Work() / "found.txt"), "working\n");

  const std::filesystem::path elsewhere = dir_.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  // The same name from a directory that has no such file now resolves through PATH, which shows
  // that the first result came from the order of the search.
  ASSERT_TRUE(SystemLauncher().Start("tool", elsewhere));
  EXPECT_EQ(AwaitFile(elsewhere / "found.txt"), "path\n");
}

// The client's own programs are in its tools folder while it works in the user's work
// folder: a bare name is looked up in the working directory, then the tools folder, then
// PATH.
TEST_F(LauncherTest, LooksInTheToolsFolderAfterTheWorkingDirectoryAndBeforePath) {
  const std::filesystem::path tools = dir_.path() / "base" / "tools";
  const std::filesystem::path bin = dir_.path() / "bin";
  const std::filesystem::path work = dir_.path() / "work";
  std::filesystem::create_directories(work);
  WriteScript(tools / "tool", Leave("tools", "found.txt"));
  WriteScript(bin / "tool", Leave("path", "found.txt"));
  WriteScript(bin / "elsewhere-only", Leave("path", "only.txt"));
  const test_support::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  EXPECT_EQ(ToolsFolder(), OwnProgramToolsFolder()) << "before any is named: the one beside the program";
  SetToolsFolder(tools);
  EXPECT_EQ(ToolsFolder(), tools);
  ASSERT_TRUE(SystemLauncher().Start("tool", work));
  EXPECT_EQ(AwaitFile(work / "found.txt"), "tools\n");  // run in the work folder, found in the tools folder
  ASSERT_TRUE(SystemLauncher().Start("elsewhere-only", work));
  EXPECT_EQ(AwaitFile(work / "only.txt"), "path\n");

  WriteScript(work / "tool", Leave("working", "first.txt"));
  ASSERT_TRUE(SystemLauncher().Start("tool", work));
  EXPECT_EQ(AwaitFile(work / "first.txt"), "working\n");
  SetToolsFolder({});
  EXPECT_EQ(ToolsFolder(), OwnProgramToolsFolder());
}

TEST_F(LauncherTest, SkipsAFileThatIsNotExecutable) {
  const std::filesystem::path bin = dir_.path() / "bin";
  std::filesystem::create_directories(Work());
  // Written without WriteScript, which would set the execute bits. The search has to go on to PATH
  // instead of failing at this file.
  std::ofstream(Work() / "tool") << "#!/bin/sh\n" << Leave("working", "found.txt") << "\n";  // not executable
  WriteScript(bin / "tool", Leave("path", "found.txt"));
  const test_support::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  ASSERT_TRUE(SystemLauncher().Start("tool", Work()));
  EXPECT_EQ(AwaitFile(Work() / "found.txt"), "path\n");
}

TEST_F(LauncherTest, ANameEndingInExeAlsoFindsTheProgramWithoutIt) {
  WriteScript(Work() / "getweb", Leave("plain", "found.txt"));
  // There is no getweb.exe here, so the name must be tried again without its ending. The second
  // half has both files, and there the exact name must win.
  ASSERT_TRUE(SystemLauncher().Start("getweb.exe -t 1", Work()));
  EXPECT_EQ(AwaitFile(Work() / "found.txt"), "plain\n");

  WriteScript(Work() / "ipseclose.exe", Leave("exact", "exact.txt"));
  WriteScript(Work() / "ipseclose", Leave("stripped", "exact.txt"));
  ASSERT_TRUE(SystemLauncher().Start("ipseclose.exe -c", Work()));
  EXPECT_EQ(AwaitFile(Work() / "exact.txt"), "exact\n");
}

TEST_F(LauncherTest, ANameWithoutExtensionAlsoFindsTheProgramWithExe) {
  // The IPsec tool is written as "SetIPSec.exe" and run as "SetIPSec".
  WriteScript(Work() / "SetIPSec.exe", Leave("with-exe", "found.txt"));
  ASSERT_TRUE(SystemLauncher().Start("SetIPSec -w REG", Work()));
  EXPECT_EQ(AwaitFile(Work() / "found.txt"), "with-exe\n");

  // The name as written comes first.
  WriteScript(Work() / "tool", Leave("plain", "first.txt"));
  WriteScript(Work() / "tool.exe", Leave("with-exe", "first.txt"));
  ASSERT_TRUE(SystemLauncher().Start("tool", Work()));
  EXPECT_EQ(AwaitFile(Work() / "first.txt"), "plain\n");

  // A name with an extension, or a dot in its last path component, gets no ".exe".
  WriteScript(Work() / "setup.v2.exe", Leave("never", "never.txt"));
  // The dot is in the directory part, not in "run", so ".exe" is still tried. "setup.v2" has its
  // dot in the last part and is refused although setup.v2.exe exists.
  WriteScript(Work() / "sub.d" / "run.exe", Leave("sub", "sub.txt"));
  EXPECT_FALSE(SystemLauncher().Start("setup.v2", Work()));
  ASSERT_TRUE(SystemLauncher().Start("sub.d/run", Work()));
  EXPECT_EQ(AwaitFile(Work() / "sub.txt"), "sub\n");
}

TEST_F(LauncherTest, AWatchedProgramTellsWhenItHasEnded) {
  std::filesystem::create_directories(Work());
  const std::unique_ptr<vexakey::platform::StartedProgram> program = SystemLauncher().StartWatched("sleep 1", Work());
  ASSERT_NE(program, nullptr);
  EXPECT_FALSE(program->WaitForExit(0));
  EXPECT_EQ(program->ExitCode(), std::nullopt);
  EXPECT_TRUE(program->WaitForExit(10000));
  EXPECT_TRUE(program->WaitForExit(0));  // and stays ended
  EXPECT_EQ(program->ExitCode(), 0);
  EXPECT_TRUE(AwaitNoChildren());
}

TEST_F(LauncherTest, AWatchedProgramTellsHowItEnded) {
  WriteScript(Work() / "fails", "exit 7");
  WriteScript(Work() / "killed", "kill -TERM $$; sleep 5");
  const struct {
    const char* command;
    int exit_code;
  } cases[] = {{"true", 0}, {"false", 1}, {"fails", 7}, {"killed", 128 + SIGTERM}};
  for (const auto& c : cases) {
    const std::unique_ptr<vexakey::platform::StartedProgram> program = SystemLauncher().StartWatched(c.command, Work());
    ASSERT_NE(program, nullptr) << c.command;
    ASSERT_TRUE(program->WaitForExit(10000)) << c.command;
    EXPECT_EQ(program->ExitCode(), c.exit_code) << c.command;
  }
  EXPECT_TRUE(AwaitNoChildren());
}

// Stop ends a program that runs: by SIGTERM when it lets that end it, by SIGKILL when it
// does not; one that has ended already is only reported.
TEST_F(LauncherTest, StopEndsAWatchedProgramThatStillRuns) {
  WriteScript(Work() / "willing", Leave("up", "willing.txt") + "; exec sleep 30");
  WriteScript(Work() / "stubborn", "trap '' TERM; " + Leave("up", "stubborn.txt") + "; while :; do sleep 0.05; done");
  const struct {
    const char* command;
    int exit_code;
  } cases[] = {{"willing", 128 + SIGTERM}, {"stubborn", 128 + SIGKILL}};
  for (const auto& c : cases) {
    const std::unique_ptr<vexakey::platform::StartedProgram> program = SystemLauncher().StartWatched(c.command, Work());
    ASSERT_NE(program, nullptr) << c.command;
    EXPECT_EQ(AwaitFile(Work() / (std::string(c.command) + ".txt")), "up\n");
    EXPECT_TRUE(program->Stop(500)) << c.command;
    EXPECT_TRUE(program->WaitForExit(0)) << c.command;
    EXPECT_EQ(program->ExitCode(), c.exit_code) << c.command;
  }
  const std::unique_ptr<vexakey::platform::StartedProgram> ended = SystemLauncher().StartWatched("true", Work());
  ASSERT_NE(ended, nullptr);
  ASSERT_TRUE(ended->WaitForExit(10000));
  EXPECT_TRUE(ended->Stop(500));
  EXPECT_EQ(ended->ExitCode(), 0);
  EXPECT_TRUE(AwaitNoChildren());
}

// The input waits on the chosen descriptor and ends there; of the client's descriptors
// the program has none, neither one numbered below that descriptor nor one above it.
TEST_F(LauncherTest, AProgramReadsItsInputOnTheChosenDescriptorAndHasNoOtherOfTheClient) {
  // Deliberately without O_CLOEXEC.
  const int opened = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  const int below = ::fcntl(opened, F_DUPFD, 3);
  const int above = ::dup2(opened, 200);
  ::close(opened);
  ASSERT_GE(below, 3);
  ASSERT_EQ(above, 200);
  const vexakey::platform::DescriptorInput input{below + 2, "https://admin:S3cret@10.0.0.1/x\n"};
  const std::string target = std::to_string(input.fd);
  // The shell lists its own descriptors, which are the ones it was started with.
  WriteScript(Work() / "reader", "cat /dev/fd/" + target + " > input.tmp; ls -1 /proc/$$/fd > fds.tmp; " +
                                     "mv input.tmp input.txt; mv fds.tmp fds.txt; exit 3");
  const auto program = SystemLauncher().StartWatched("reader --from " + target, Work(), {}, input);
  ::close(below);
  ::close(above);
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(program->WaitForExit(10000)) << "the input never ended";
  EXPECT_EQ(program->ExitCode(), 3);
  EXPECT_EQ(FileText(Work() / "input.txt"), input.data);
  const std::string listed = "\n" + FileText(Work() / "fds.txt");
  EXPECT_NE(listed.find("\n" + target + "\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("\n" + std::to_string(below) + "\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("\n200\n"), std::string::npos) << listed;
  EXPECT_TRUE(AwaitNoChildren());
}

TEST_F(LauncherTest, InputThatCannotBeHandedOverStartsNothing) {
  std::filesystem::create_directories(Work());
  const std::string full(vexakey::platform::kMaxInputBytes, 'x');
  const struct {
    const char* name;
    vexakey::platform::DescriptorInput input;
    bool starts;
  } cases[] = {
      {"a standard descriptor", {2, "x"}, false},
      {"standard input", {0, "x"}, false},
      {"beyond the highest", {vexakey::platform::kMaxInputDescriptor + 1, "x"}, false},
      {"more than a pipe holds at the least", {3, full + "x"}, false},
      {"the most a pipe holds at the least", {3, full}, true},
      {"the highest descriptor", {vexakey::platform::kMaxInputDescriptor, "x"}, true},
      {"nothing to read", {3, ""}, true},
  };
  for (const auto& c : cases) {
    const auto program = SystemLauncher().StartWatched("true", Work(), {}, c.input);
    EXPECT_EQ(program != nullptr, c.starts) << c.name;
    if (program) {
      EXPECT_TRUE(program->WaitForExit(10000)) << c.name;
    }
  }
  EXPECT_EQ(SystemLauncher().StartWatched("no-such-program-vexakey", Work(), {}, {3, "x"}), nullptr);
  EXPECT_TRUE(AwaitNoChildren());
}

TEST_F(LauncherTest, TheTimeGivenToAProgramEndsWithIt) {
  std::filesystem::create_directories(Work());
  test_support::ScopedEnv real_time{"VEXAKEY_TIME_SCALE", "1"};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(vexakey::platform::StartAndGiveTime(SystemLauncher(), "true", Work(), 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "waited the whole minute";
  // Nothing started: the caller gets the whole pause, as one that never noticed would.
  test_support::ScopedEnv fast{"VEXAKEY_TIME_SCALE", "0.001"};
  const auto missing = std::chrono::steady_clock::now();
  EXPECT_FALSE(vexakey::platform::StartAndGiveTime(SystemLauncher(), "no-such-program-vexakey", Work(), 60000));
  EXPECT_GE(std::chrono::steady_clock::now() - missing, std::chrono::milliseconds(60));
  EXPECT_TRUE(AwaitNoChildren());
}

// A null handle is the sole sign of failure, so callers must test it before asking about the exit.
TEST_F(LauncherTest, AWatchedStartOfNothingGivesNoHandle) {
  std::filesystem::create_directories(Work());
  EXPECT_EQ(SystemLauncher().StartWatched("no-such-program-vexakey -x", Work()), nullptr);
  EXPECT_EQ(SystemLauncher().StartWatched("", Work()), nullptr);
  EXPECT_EQ(SystemLauncher().StartWatched("true", dir_.path() / "missing"), nullptr);
}

TEST_F(LauncherTest, RunsAPathTheClientComposedWithBackslashes) {
  WriteRecorder(dir_.path() / "AutoStart", "autostart");
  // The base directory followed by "\AutoStart.exe -A", as the client writes it.
  ASSERT_TRUE(SystemLauncher().Start(dir_.path().string() + "\\AutoStart.exe -A", Work().parent_path()));
  EXPECT_EQ(AwaitFile(dir_.path() / "autostart.txt"), dir_.path().string() + "\n[-A]\n");
}

TEST_F(LauncherTest, CmdSendsTheOutputToAFileInTheWorkingDirectory) {
  // The noise on standard error must not reach the file, since the command redirects standard
  // output alone. `$1` is "print", which shows that the redirection was taken off the arguments.
  WriteScript(Work() / "route", "printf 'table for %s\\n' \"$1\"; echo noise >&2");
  ASSERT_TRUE(SystemLauncher().Start("cmd /c route print > route.txt", Work()));
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Waits for content, not for existence: the output file is there before the program has written
  // to it, so AwaitFile could return empty text.
  while (FileText(Work() / "route.txt").empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(FileText(Work() / "route.txt"), "table for print\n");
}

TEST_F(LauncherTest, CmdOutputCannotLeaveTheWorkingDirectory) {
  WriteScript(Work() / "route", "echo table");
  EXPECT_FALSE(SystemLauncher().Start("cmd /c route print > ../escaped.txt", Work()));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "escaped.txt"));

  // Nor through a link someone left in its place.
  std::ofstream(dir_.path() / "target.txt") << "untouched";
  std::filesystem::create_symlink(dir_.path() / "target.txt", Work() / "route.txt");
  // "route.txt" passes the check for plain names, so this refusal has to come from opening the
  // file. The target must not even be truncated.
  EXPECT_FALSE(SystemLauncher().Start("cmd /c route print > route.txt", Work()));
  EXPECT_EQ(FileText(dir_.path() / "target.txt"), "untouched");
}

TEST_F(LauncherTest, CaptureCollectsStandardOutputAndError) {
  WriteScript(Work() / "service", "echo 'STATE : 4 RUNNING'; echo 'warning' >&2");
  const CaptureResult capture = SystemLauncher().Capture("service query scardsvr", {}, Work());
  EXPECT_TRUE(capture.started);
  // The two streams are searched separately, so the test does not depend on the order in which
  // they arrive.
  EXPECT_NE(capture.output.find("STATE : 4 RUNNING\n"), std::string::npos) << capture.output;
  EXPECT_NE(capture.output.find("warning\n"), std::string::npos) << capture.output;
  EXPECT_FALSE(capture.truncated);
  EXPECT_FALSE(capture.timed_out);
}

TEST_F(LauncherTest, CaptureKeepsNoMoreThanTheLimit) {
  CaptureLimits limits;
  limits.max_bytes = 1000;
  // The output is zero bytes, so the size also shows that it is kept as binary data and not ended
  // at the first NUL.
  const CaptureResult big = SystemLauncher().Capture("head -c 100000 /dev/zero", limits, {});
  EXPECT_TRUE(big.started);
  EXPECT_EQ(big.output.size(), 1000u);
  EXPECT_TRUE(big.truncated);

  // Output of exactly the limit, 5 of 5 bytes, is complete and must not be reported as cut.
  limits.max_bytes = 5;
  const CaptureResult exact = SystemLauncher().Capture("printf 12345", limits, {});
  EXPECT_EQ(exact.output, "12345");
  EXPECT_FALSE(exact.truncated);
}

TEST_F(LauncherTest, CaptureEndsWhenTheTimeRunsOut) {
  // Time enough for a shell to start on a loaded machine.
  WriteWaiter("printf partial; ");
  CaptureLimits limits;
  limits.timeout_ms = 2000;
  const auto start = Clock::now();
  const CaptureResult capture = SystemLauncher().Capture("waiter", limits, Work());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(capture.started);
  EXPECT_TRUE(capture.timed_out);
  // What was printed before the timeout is kept; a timeout does not discard the result.
  EXPECT_EQ(capture.output, "partial");
  // The waiter may still be running after the timeout. The stop file ends it, and the check for
  // children follows.
  StopWaiter();
}

TEST_F(LauncherTest, CaptureOfAQuietProgramReturnsEmptyWhenItEnds) {
  const auto start = Clock::now();
  const CaptureResult capture = SystemLauncher().Capture("true", {}, {});
  // `started` is what tells a silent program from one that was not found, as both give empty
  // output.
  EXPECT_TRUE(capture.started);
  EXPECT_TRUE(capture.output.empty());
  EXPECT_FALSE(capture.timed_out);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(LauncherTest, ProgramsReadNothingFromTheClientsInput) {
  CaptureLimits limits;
  limits.timeout_ms = 5000;
  // Without arguments cat copies its input until the end, so with an inherited terminal it would
  // sit there until the 5000 ms ran out.
  const CaptureResult capture = SystemLauncher().Capture("cat", limits, {});
  EXPECT_TRUE(capture.started);
  EXPECT_FALSE(capture.timed_out) << "cat should see end of input at once";
}

TEST_F(LauncherTest, ProgramsGetNoDescriptorOfTheClient) {
  // Deliberately without O_CLOEXEC, and numbered above what the listing opens itself.
  const int opened = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  // The copy made by dup2 has no close-on-exec flag, so the descriptor would pass to the program
  // unless the launcher closes it.
  const int leaked = ::dup2(opened, 200);
  ::close(opened);
  ASSERT_EQ(leaked, 200);
  const CaptureResult capture = SystemLauncher().Capture("ls -1 /proc/self/fd", {}, {});
  ::close(leaked);
  ASSERT_TRUE(capture.started);
  // The added line break lets the first line match as well, and the breaks on both sides keep a
  // number such as 1200 from counting as 200.
  EXPECT_EQ(("\n" + capture.output).find("\n" + std::to_string(leaked) + "\n"), std::string::npos) << capture.output;
}

TEST_F(LauncherTest, ExtraEnvironmentReachesTheProgramAloneAndReplacesTheClientsValue) {
  const test_support::ScopedEnv own("VEXAKEY_LAUNCHER_TEST_OLD", "client");
  const test_support::ScopedEnv kept("VEXAKEY_LAUNCHER_TEST_KEPT", "kept");
  const vexakey::platform::ExtraEnvironment extra = {{"VEXAKEY_LAUNCHER_TEST_OLD", "program"},
                                            {"VEXAKEY_LAUNCHER_TEST_NEW", "a b=c"},
                                            {"VEXAKEY_LAUNCHER_TEST_EMPTY", ""}};
  WriteScript(Work() / "printenv-all", "env | grep '^VEXAKEY_LAUNCHER_TEST_' | sort > env.tmp && mv env.tmp env.txt");
  const std::string expected =
      "VEXAKEY_LAUNCHER_TEST_EMPTY=\nVEXAKEY_LAUNCHER_TEST_KEPT=kept\nVEXAKEY_LAUNCHER_TEST_NEW=a b=c\n"
      "VEXAKEY_LAUNCHER_TEST_OLD=program\n";

  ASSERT_TRUE(SystemLauncher().Start("printenv-all", Work(), extra));
  EXPECT_EQ(AwaitFile(Work() / "env.txt"), expected);
  std::filesystem::remove(Work() / "env.txt");
  ASSERT_TRUE(vexakey::platform::StartAndGiveTime(SystemLauncher(), "printenv-all", Work(), 5000, extra));
  EXPECT_EQ(AwaitFile(Work() / "env.txt"), expected);
  const CaptureResult capture =
      SystemLauncher().Capture("sh -c \"env | grep ^VEXAKEY_LAUNCHER_TEST_NEW=\"", {}, Work(), extra);
  EXPECT_EQ(capture.output, "VEXAKEY_LAUNCHER_TEST_NEW=a b=c\n");

  EXPECT_EQ(std::string(std::getenv("VEXAKEY_LAUNCHER_TEST_OLD")), "client") << "the client's own value changed";
  EXPECT_EQ(std::getenv("VEXAKEY_LAUNCHER_TEST_NEW"), nullptr);
  const CaptureResult without = SystemLauncher().Capture("sh -c \"env | grep ^VEXAKEY_LAUNCHER_TEST_\"", {}, Work());
  EXPECT_EQ(without.output.find("NEW"), std::string::npos) << without.output;
}

TEST_F(LauncherTest, AnEnvironmentNameThatCannotBeGivenStartsNothing) {
  std::filesystem::create_directories(Work());
  for (const std::string& name : {std::string(), std::string("A=B"), std::string("A\0B", 3)}) {
    const vexakey::platform::ExtraEnvironment extra = {{name, "x"}};
    EXPECT_FALSE(SystemLauncher().Start("true", Work(), extra)) << name;
    EXPECT_EQ(SystemLauncher().StartWatched("true", Work(), extra), nullptr) << name;
    EXPECT_FALSE(SystemLauncher().Capture("true", {}, Work(), extra).started) << name;
  }
  EXPECT_TRUE(AwaitNoChildren());
}

TEST_F(LauncherTest, EndedProgramsLeaveNoZombies) {
  // Nobody waits for these programs, so each would stay a zombie unless the launcher collects it.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(SystemLauncher().Start("true", {}));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(SystemLauncher().Capture("true", {}, {}).started);
  EXPECT_TRUE(AwaitNoChildren()) << ChildCount() << " children left";
}

TEST_F(LauncherTest, ReapingLeavesOtherChildrenToTheirOwner) {
  const pid_t own = ::fork();
  ASSERT_GE(own, 0);
  // _exit skips the exit handlers and buffered output that the child has copied from the test
  // program.
  if (own == 0) ::_exit(7);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(SystemLauncher().Start("true", {}));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // give a wrong reaper its chance
  int status = 0;
  // A launcher that collected any child, as waitpid with -1 does, would have taken this one. The
  // call would then fail and the status 7 would be lost.
  ASSERT_EQ(::waitpid(own, &status, 0), own);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
