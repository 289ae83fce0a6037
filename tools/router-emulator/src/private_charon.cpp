#include "vexakey/router_emulator/private_charon.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace vexakey::router_emulator {

namespace {

constexpr int kStartWaitMs = 10000;
constexpr int kStopWaitMs = 5000;
constexpr int kStepMs = 20;

std::filesystem::path FirstExisting(std::initializer_list<const char*> candidates) {
  for (const char* candidate : candidates) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

// The environment with STRONGSWAN_CONF set to `conf` (when given).
std::vector<std::string> EnvironmentWith(const std::filesystem::path& conf) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    if (!std::string_view(*entry).starts_with("STRONGSWAN_CONF=")) entries.emplace_back(*entry);
  }
  if (!conf.empty()) entries.push_back("STRONGSWAN_CONF=" + conf.string());
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

int RunToEnd(std::vector<std::string> arguments, const std::filesystem::path& conf, std::string* output) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  std::vector<std::string> environment = EnvironmentWith(conf);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  std::string collected;
  std::array<char, 4096> buffer{};
  for (ssize_t got; spawned == 0 && (got = ::read(pipe_ends[0], buffer.data(), buffer.size())) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    collected.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  if (output) *output = std::move(collected);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path IpPath() { return FirstExisting({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}); }

namespace {

bool Exited(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// In the child between fork and exec: system calls only.
[[noreturn]] void BecomeCharon(int netns_fd, int log_fd, char** argv, char** envp) {
  if (netns_fd >= 0 && ::setns(netns_fd, CLONE_NEWNET) != 0) ::_exit(120);
  if (::unshare(CLONE_NEWNS) != 0) ::_exit(121);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(122);
  if (::mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) ::_exit(123);
  ::setsid();
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(log_fd, 1) < 0 || ::dup2(log_fd, 2) < 0) ::_exit(124);
  ::close_range(3, ~0U, 0);
  ::execve(kCharonProgram, argv, envp);
  ::_exit(127);
}

}  // namespace

bool KernelHasEsp() {
  const std::filesystem::path ip = IpPath();
  if (ip.empty()) return false;
  const std::vector<std::string> state = {"src", "192.0.2.1", "dst", "192.0.2.2", "proto", "esp", "spi", "0x4c580001"};
  std::vector<std::string> add = {ip.string(), "xfrm", "state", "add"};
  add.insert(add.end(), state.begin(), state.end());
  add.insert(add.end(), {"mode", "tunnel", "enc", "cbc(aes)", "0x000102030405060708090a0b0c0d0e0f"});
  if (RunToEnd(add, {}, nullptr) != 0) return false;
  std::vector<std::string> remove = {ip.string(), "xfrm", "state", "delete"};
  remove.insert(remove.end(), state.begin(), state.begin() + 8);
  RunToEnd(remove, {}, nullptr);
  return true;
}

std::string StrongswanConf(const std::filesystem::path& folder, bool kernel_esp, const std::string& socket_group) {
  const std::string f = folder.string();
  std::string text = "# Written for a charon of its own; kernel " + std::string(kernel_esp ? "with" : "without") +
                     " ESP.\ncharon {\n  load_modular = no\n";
  if (!socket_group.empty()) text += "  group = " + socket_group + "\n";
  // kernel-libipsec must come before kernel-netlink, which still does routes and rules.
  text += std::string("  load = random nonce aes openssl sha1 sha2 md5 hmac gmp kdf pem pkcs1 pubkey x509 ") +
          (kernel_esp ? "" : "kernel-libipsec ") + "kernel-netlink socket-default vici\n";
  text += "  install_routes = yes\n  plugins {\n";
  text += "    vici {\n      socket = unix://" + f + "/charon.vici\n    }\n";
  if (!kernel_esp) {
    // The router's peer selector is the client's own address: without this libipsec
    // refuses the route ("conflicts with IKE traffic") and deletes the CHILD_SA...
    text += "    kernel-libipsec {\n      allow_peer_ts = yes\n    }\n";
    // ...and then charon's own UDP packets, marked 0x42, must skip table 220.
    char mark_text[16];
    std::snprintf(mark_text, sizeof mark_text, "0x%x", static_cast<unsigned>(kBypassMark));
    const std::string mark = mark_text;
    text += "    kernel-netlink {\n      fwmark = !" + mark + "\n    }\n";
    text += "    socket-default {\n      fwmark = " + mark + "\n    }\n";
  }
  text += "  }\n  filelog {\n    tunnel {\n      path = " + f + "/charon.log\n";
  text += "      append = no\n      flush_line = yes\n      time_format = %H:%M:%S\n      time_add_ms = yes\n";
  text += "      ike_name = yes\n      default = 1\n      knl = 2\n      esp = 1\n    }\n  }\n}\n";
  text += "swanctl {\n  load = pem pkcs1 x509 pubkey openssl random\n}\n";
  return text;
}

std::filesystem::path SwanctlPath() { return FirstExisting({"/usr/sbin/swanctl", "/usr/local/sbin/swanctl"}); }

int RunSwanctl(const std::filesystem::path& strongswan_conf, const std::vector<std::string>& arguments,
               std::string* output) {
  const std::filesystem::path swanctl = SwanctlPath();
  if (swanctl.empty()) return -1;
  std::vector<std::string> command{swanctl.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunToEnd(command, strongswan_conf, output);
}

std::unique_ptr<PrivateCharon> PrivateCharon::Start(const std::filesystem::path& folder, const std::string& netns,
                                                    std::string& error, const std::string& socket_group) {
  if (::access(kCharonProgram, X_OK) != 0 || SwanctlPath().empty()) {
    error = "strongSwan's charon and swanctl are not installed";
    return nullptr;
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  ::chmod(folder.c_str(), socket_group.empty() ? 0700 : 0711);
  const bool kernel_esp = KernelHasEsp();
  std::ofstream(folder / "strongswan.conf") << StrongswanConf(folder, kernel_esp, socket_group);
  std::filesystem::remove(folder / "charon.vici", ignored);
  const int log_fd = ::open((folder / "charon.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int netns_fd = netns.empty() ? -1 : ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
  if (log_fd < 0 || (!netns.empty() && netns_fd < 0)) {
    error = "cannot open the charon log or the network namespace " + netns;
    if (log_fd >= 0) ::close(log_fd);
    return nullptr;
  }
  std::vector<std::string> arguments{kCharonProgram};
  std::vector<std::string> environment = EnvironmentWith(folder / "strongswan.conf");
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const pid_t pid = ::fork();
  if (pid == 0) BecomeCharon(netns_fd, log_fd, argv.data(), envp.data());
  ::close(log_fd);
  if (netns_fd >= 0) ::close(netns_fd);
  if (pid < 0) {
    error = "cannot start charon";
    return nullptr;
  }
  std::unique_ptr<PrivateCharon> charon(new PrivateCharon(folder, pid, kernel_esp));
  for (int waited = 0; waited < kStartWaitMs; waited += kStepMs) {
    if (charon->Swanctl({"--stats"}) == 0) return charon;
    if (Exited(pid)) {
      charon->pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
  error = "charon did not come up: " + FileText(folder / "charon.stderr") + FileText(folder / "charon.log");
  return nullptr;
}

PrivateCharon::~PrivateCharon() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int waited = 0; waited < kStopWaitMs; waited += kStepMs) {
    if (Exited(pid_)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

int PrivateCharon::Swanctl(std::vector<std::string> arguments, std::string* output) const {
  arguments.insert(arguments.end(), {"--uri", Uri()});
  return RunSwanctl(Conf(), arguments, output);
}

}  // namespace vexakey::router_emulator