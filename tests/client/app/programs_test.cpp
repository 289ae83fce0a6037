// The built programs: a second instance ends silently, the registration switches end at
// once, and each edition has its own single-instance name.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sim_tokens.h"
#include "spawned_program.h"
#include "temp_dir.h"
#include "user_folders.h"
#include "vexakey/app/edition.h"
#include "vexakey/platform/instance_lock.h"

namespace {

// Runs the built executables as child processes and judges them from outside, by exit code,
// output, /proc/locks and /proc/<pid>/cmdline. Spawn gives a child the offscreen platform and the
// test's own lock and registry directories. WaitForLock is then the meeting point: a test goes on
// once the child shows up as holder of its edition's lock. Children still running at the end are
// killed by the fixture. The constant bounds each wait, in milliseconds.
constexpr int kStartMs = 10000;

class ProgramTest : public ::testing::Test {
 protected:
  QProcess* Spawn(const char* program, const QStringList& arguments = {}) {
    auto* process = new QProcess;
    processes_.emplace_back(process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VEXAKEY_INSTANCE_LOCK_DIR", QString::fromStdString(lock_dir.path().string()));
    env.insert("VEXAKEY_REGISTRY_DIR", QString::fromStdString(registry_dir.path().string()));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(QString::fromStdString(lock_dir.path().string()));
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted(kStartMs)) << program;
    return process;
  }

  // True once some process holds the lock of `name`: its file exists and /proc/locks
  // lists a lock on the file's inode.
  static bool LockHeld(std::string_view name) {
    struct stat st {};
    if (::stat(vexakey::platform::InstanceLock::LockFilePath(name).c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
      if (line.find(inode) != std::string::npos) return true;
    }
    return false;
  }

  bool WaitForLock(std::string_view name, QProcess* holder) {
    for (int waited = 0; waited < kStartMs; waited += 20) {
      if (LockHeld(name)) return true;
      // This wait is also the pause between polls: it returns false after 20 ms while the child
      // still runs, so there are at most 500 rounds.
      if (holder->waitForFinished(20)) return false;  // it ended instead
    }
    return false;
  }

  // The body runs before the members are destroyed, so the directories still exist while the
  // children are being ended.
  ~ProgramTest() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();  // only the processes this test started
        process->waitForFinished(kStartMs);
      }
    }
  }

  test_support::TempDir lock_dir;
  test_support::ScopedEnv lock_env{"VEXAKEY_INSTANCE_LOCK_DIR", lock_dir.path().string()};
  test_support::TempDir registry_dir;
  test_support::UserFolders user_folders;  // the programs inherit it: their log and work folders
  test_support::SimTokens tokens{1};  // the programs inherit VEXAKEY_SIM_DIR
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(ProgramTest, SecondInstanceEndsSilentlyWithCodeZero) {
  struct Case {
    const char* program;
    std::string_view lock_name;
  };
  const Case cases[] = {{VEXAKEY_USER_PROGRAM, vexakey::app::kUserEdition.instance_lock_name},
                        {VEXAKEY_ADMIN_PROGRAM, vexakey::app::kAdminEdition.instance_lock_name}};
  for (const Case& c : cases) {
    QProcess* first = Spawn(c.program);
    ASSERT_TRUE(WaitForLock(c.lock_name, first)) << c.program << first->readAllStandardError().toStdString();
    QProcess* second = Spawn(c.program);
    ASSERT_TRUE(second->waitForFinished(kStartMs)) << c.program;
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second->readAllStandardError().isEmpty());
    EXPECT_EQ(first->state(), QProcess::Running) << c.program;
  }
}

TEST_F(ProgramTest, EditionsHaveTheirOwnInstanceNames) {
  QProcess* user = Spawn(VEXAKEY_USER_PROGRAM);
  ASSERT_TRUE(WaitForLock(vexakey::app::kUserEdition.instance_lock_name, user));
  QProcess* admin = Spawn(VEXAKEY_ADMIN_PROGRAM);
  ASSERT_TRUE(WaitForLock(vexakey::app::kAdminEdition.instance_lock_name, admin));
  EXPECT_EQ(user->state(), QProcess::Running);
  EXPECT_EQ(admin->state(), QProcess::Running);
}

TEST_F(ProgramTest, RegistrationSwitchesEndAtOnce) {
  for (const char* argument : {"-RegServer", "/unregserver"}) {
    QProcess* process = Spawn(VEXAKEY_USER_PROGRAM, {argument});
    ASSERT_TRUE(process->waitForFinished(kStartMs)) << argument;
    EXPECT_EQ(process->exitCode(), 0) << argument;
  }
}

}  // namespace

namespace {

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What the process list shows of a process: its arguments joined by blanks.
std::string ProcessArguments(pid_t pid) {
  std::string text = ProcFile(pid, "cmdline");
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

// The arguments the system passed cannot be hidden while it loads the program and its
// libraries; from the moment the program's own code runs they no longer hold the PIN. Its
// first step after taking the PIN, loading the token library, shows in its memory map:
// from then on no read of the process list may show the PIN.
TEST_F(ProgramTest, TheAutoStartPinIsGoneBeforeTheProgramDoesAnything) {
  const test_support::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
  const test_support::ScopedEnv registry("VEXAKEY_REGISTRY_DIR", registry_dir.path().string());
  constexpr const char* kPin = "739164";
  // Started without Qt's help, so that the process list is watched from the moment the
  // system made the process.
  test_support::SpawnedProgram client({VEXAKEY_USER_PROGRAM, "-A", std::string("-P:") + kPin});
  ASSERT_TRUE(client.started());
  const pid_t pid = client.pid();
  bool library_loaded = false;
  int shown_after_the_load = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (!LockHeld(vexakey::app::kUserEdition.instance_lock_name) && client.Running() &&
         std::chrono::steady_clock::now() < deadline) {
    const bool loaded = ProcFile(pid, "maps").find("libUTAPI.so") != std::string::npos;  // read first
    if (loaded && ProcessArguments(pid).find(kPin) != std::string::npos) ++shown_after_the_load;
    library_loaded = library_loaded || loaded;
  }
  ASSERT_TRUE(LockHeld(vexakey::app::kUserEdition.instance_lock_name));
  EXPECT_TRUE(library_loaded);
  EXPECT_EQ(shown_after_the_load, 0);
  const std::string shown = ProcessArguments(pid);
  EXPECT_NE(shown.find("-A -P:******"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(kPin), std::string::npos) << shown;
}

// A script's mistake in handing over the PIN ends the start at once with the reason,
// before the program takes its single-instance lock, and never shows a PIN.
TEST_F(ProgramTest, APinGivenWronglyEndsTheStartWithTheReason) {
  struct Case {
    QStringList arguments;
    const char* reason;
  };
  const Case cases[] = {
      {{"-A", "--pin-fd", "987"}, "descriptor 987 of --pin-fd cannot be read"},
      {{"-A", "--pin-fd"}, "--pin-fd needs the number of an open descriptor"},
      {{"-A", "--pin-fd", "0", "-P:739164"}, "the PIN is given both by -P: and by --pin-fd"},
  };
  for (const Case& c : cases) {
    QProcess* process = Spawn(VEXAKEY_USER_PROGRAM, c.arguments);
    ASSERT_TRUE(process->waitForFinished(kStartMs)) << c.reason;
    const std::string err = process->readAllStandardError().toStdString();
    EXPECT_EQ(process->exitCode(), 2) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(err.find("739164"), std::string::npos) << err;
    EXPECT_FALSE(LockHeld(vexakey::app::kUserEdition.instance_lock_name)) << c.reason;
  }
}

}  // namespace
