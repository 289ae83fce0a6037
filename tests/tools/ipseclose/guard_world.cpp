#include "guard_world.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "file_facts.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/tunnel/tunnel_file.h"

extern char** environ;

namespace guard_test {

namespace {

constexpr uid_t kNobody = 65534;

// Notes each call's arguments beside itself and answers as a charon that holds the
// client's connection.
constexpr const char* kSwanctlScript =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" >> \"$0.calls\"\n"
    "case \"$1\" in\n"
    "  --list-conns) echo 'list-conn event {vexakey {version=IKEv1}}'; echo 'list-conns reply {}' ;;\n"
    "  --load-creds) echo \"loaded ike secret 'ike-vexakey'\" ;;\n"
    "  --load-conns) echo 'successfully loaded 1 connections, 0 unloaded' ;;\n"
    "  --initiate) echo 'initiate completed successfully' ;;\n"
    "  --terminate) echo 'terminate completed successfully' ;;\n"
    "esac\n";

void WriteProgram(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A null-terminated argument list for exec, pointing into `arguments`.
std::vector<char*> Pointers(std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A start prepared whole before a fork, so the child only calls posix_spawn: the
// program and its arguments, without a shell, in `folder`, standard output and error
// appended to `log`.
class PreparedStart {
 public:
  PreparedStart(std::vector<std::string> arguments, const std::filesystem::path& folder,
                const std::filesystem::path& log)
      : arguments_(std::move(arguments)), argv_(Pointers(arguments_)) {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions_, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::posix_spawn_file_actions_adddup2(&actions_, 1, 2);
    ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
  }
  ~PreparedStart() { ::posix_spawn_file_actions_destroy(&actions_); }
  PreparedStart(const PreparedStart&) = delete;
  PreparedStart& operator=(const PreparedStart&) = delete;

  // The last argument's room, for a text made after the fork.
  char* LastArgument() { return argv_[argv_.size() - 2]; }
  pid_t Start() {
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv_[0], &actions_, nullptr, argv_.data(), environ) != 0) return -1;
    return pid;
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  posix_spawn_file_actions_t actions_{};
};

// Writes `number` in decimal into `room` (at least 12 bytes) without allocating.
void WriteDecimal(long number, char* room) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < 11);
  for (int i = 0; i < count; ++i) room[i] = digits[count - 1 - i];
  room[count] = '\0';
}

}  // namespace

GuardWorld::GuardWorld() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::filesystem::create_directories(base / "tools");
  std::filesystem::create_directories(working);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::copy_file(std::filesystem::path(VEXAKEY_DIST_DIR) / "ipseclose", base / "ipseclose");
  std::filesystem::copy_file("/bin/sleep", base / "tools" / "getweb");
  std::filesystem::copy_file("/bin/sleep", base / "tools" / "other");
  WriteProgram(swanctl, kSwanctlScript);
  // Passable for the user nobody down to the programs, as a base directory is.
  using std::filesystem::perms;
  for (const auto& folder : {dir.path(), base, base / "tools"}) {
    std::filesystem::permissions(folder, perms::owner_all | perms::group_exec | perms::others_exec);
  }
  std::filesystem::permissions(base / "tools" / "getweb", perms::owner_all | perms::others_exec);
}

GuardWorld::~GuardWorld() {
  // Only children not yet waited for: an id already reaped may be someone else's now. A
  // guard becomes a child here once its client, started earlier, has been killed.
  for (const pid_t pid : started_) {
    if (::waitpid(pid, nullptr, WNOHANG) != 0) continue;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

const std::vector<std::string>& GuardWorld::ReplyFiles() {
  static const std::vector<std::string> files = {"startvpn.txt", "startvpn2.txt", "getsysinfo.txt", "getconninfo.txt",
                                                 "stopvpn.txt",  "stopvpn2.txt",  "erase.txt",      "getweb.log"};
  return files;
}

void GuardWorld::LeaveTunnel() {
  ASSERT_TRUE(vexakey::tunnel::EnsurePrivateFolder(tunnel));
  ASSERT_TRUE(vexakey::tunnel::WritePrivateFile(connection, "connections {\n  vexakey {\n  }\n}\n"));
  vexakey::startup::WriteRunValue(vexakey::startup::kCloseValue,
                                  base.string() + std::string(vexakey::startup::kIpsecCloseCommand));
  for (const std::string& name : ReplyFiles()) std::ofstream(working / name) << "psk=reply of the router\n";
  std::filesystem::remove(swanctl.string() + ".calls");
}

pid_t GuardWorld::StartGuard(pid_t client) {
  PreparedStart start({(base / "ipseclose").string(), "--guard", std::to_string(client)}, elsewhere,
                      dir.path() / "guard.log");
  const pid_t pid = start.Start();
  if (pid > 0) started_.push_back(pid);
  return pid;
}

pid_t GuardWorld::StartProgram(const std::string& program, bool as_nobody) {
  std::vector<std::string> arguments = {(base / program).string(), "1000"};
  const std::vector<char*> argv = Pointers(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool dropped = !as_nobody || (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
                                        ::setresuid(kNobody, kNobody, kNobody) == 0);
    if (dropped) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid > 0) started_.push_back(pid);
  return pid;
}

GuardWorld::FakeClient GuardWorld::StartFakeClient() {
  FakeClient fake;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fake;
  PreparedStart start({(base / "ipseclose").string(), "--guard", std::string(12, ' ')}, elsewhere,
                      dir.path() / "guard.log");
  const pid_t client = ::fork();
  if (client == 0) {
    WriteDecimal(::getpid(), start.LastArgument());
    const pid_t guard = start.Start();
    if (::write(ends[1], &guard, sizeof guard) != sizeof guard) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ends[1]);
  fake.client = client;
  if (client > 0) {
    started_.push_back(client);
    if (::read(ends[0], &fake.guard, sizeof fake.guard) != sizeof fake.guard) fake.guard = -1;
    if (fake.guard > 0) started_.push_back(fake.guard);
  }
  ::close(ends[0]);
  return fake;
}

std::optional<int> GuardWorld::AwaitExit(pid_t pid, std::chrono::milliseconds limit) {
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (handle < 0) return std::nullopt;
  pollfd fd{handle, POLLIN, 0};
  const bool ended = ::poll(&fd, 1, static_cast<int>(limit.count())) == 1;
  ::close(handle);
  int status = 0;
  if (!ended || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
  return status;
}

bool GuardWorld::StillRuns(pid_t pid) {
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (handle < 0) return false;
  pollfd fd{handle, POLLIN, 0};
  const bool ended = ::poll(&fd, 1, 0) == 1;
  ::close(handle);
  return !ended;
}

std::vector<std::string> GuardWorld::SwanctlCalls() const {
  std::istringstream in(test_support::FileText(swanctl.string() + ".calls"));
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find(" --uri "));
    for (std::size_t at; (at = line.find(tunnel.string() + "/")) != std::string::npos;) {
      line.erase(at, tunnel.string().size() + 1);
    }
    calls.push_back(line);
  }
  return calls;
}

std::string GuardWorld::Marker() const { return test_support::FileText(tunnel / "vexakey-guard"); }

}  // namespace guard_test
