/*
 * Prepares a folder with the emulator's configuration and optional script, spawns the emulator on
 * it and polls for the ready file, from which the ports it got are read. The log is read back from
 * the same folder, and a script reload is a rewritten file, a SIGHUP and a wait for a new log
 * line. pid_ tells whether there is a child to signal and reap; Kill and a failed start set it to
 * -1 once the child is reaped, so that a process ID the system may have given to another is not
 * signalled.
 */
#include "router_emulator_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kPollStep = std::chrono::milliseconds(20);

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text, std::filesystem::perms perms) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::permissions(path, perms);
}

// "address=A https=P,Q lan=L http=R"
std::string ReadyValue(const std::string& line, const std::string& key) {
  // The "=" is part of the search, so looking for "http" passes over "https=8443,8444" and finds
  // "http=8080".
  const std::size_t at = line.find(key + "=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size() + 1;
  // For the last value of a line without a newline the search gives npos, and the length, still
  // far too large, makes substr take all that is left.
  return line.substr(start, line.find_first_of(" \n", start) - start);
}

// "8443,8444" gives {8443, 8444} and an empty list gives no ports; an item that is not a number
// makes std::stoi throw.
std::vector<int> Ports(const std::string& list) {
  std::vector<int> ports;
  std::stringstream in(list);
  for (std::string port; std::getline(in, port, ',');) ports.push_back(std::stoi(port));
  return ports;
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

RouterEmulatorProcess::RouterEmulatorProcess(const std::filesystem::path& dir, const RouterEmulatorSetup& setup)
    : dir_(dir), address_(setup.address.empty() ? RandomLoopbackAddress() : setup.address) {
  using std::filesystem::perms;
  std::filesystem::create_directories(dir_);
  // A ready file of an earlier emulator in the same folder would pass for this one's.
  std::filesystem::remove(dir_ / "ready");
  WriteFile(dir_ / "router.conf", setup.config, perms::owner_read | perms::owner_write);
  std::vector<std::string> arguments{VEXAKEY_ROUTER_EMULATOR, "--address", address_,
                                     "--https-ports", setup.https_ports, "--http-port", setup.http_port,
                                     "--config", (dir_ / "router.conf").string(),
                                     "--cert-dir", (dir_ / "certs").string(),
                                     "--trust-out", TrustFile().string(),
                                     "--log", (dir_ / "emulator.log").string(),
                                     "--ready-file", (dir_ / "ready").string()};
  if (!setup.script.empty()) {
    WriteFile(dir_ / "script", setup.script, perms::owner_read | perms::owner_write);
    arguments.insert(arguments.end(), {"--script", (dir_ / "script").string()});
  }
  arguments.insert(arguments.end(), setup.extra_arguments.begin(), setup.extra_arguments.end());
  if (!setup.netns.empty()) arguments.insert(arguments.begin(), {"/usr/sbin/ip", "netns", "exec", setup.netns});
  // Built only after the last insertion: growing `arguments` could move its strings and leave
  // these pointers dangling.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  // The check of pid_ has to come first, as waitpid with -1 would reap any child of the test.
  listening_ = pid_ > 0 && WaitUntilListening();
}

RouterEmulatorProcess::~RouterEmulatorProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

void RouterEmulatorProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool RouterEmulatorProcess::WaitUntilListening() {
  const auto limit = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < limit) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child runs; getting its PID back means it has
    // ended and is now reaped.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // it gave up; its log says why
      return false;
    }
    const std::string ready = ReadFile(dir_ / "ready");
    if (!ready.empty()) {
      https_ports_ = Ports(ReadyValue(ready, "https"));
      http_port_ = std::stoi(ReadyValue(ready, "http"));
      return true;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  // On a timeout pid_ stays set, since the process still runs; the destructor or Kill ends it.
  return false;
}

void RouterEmulatorProcess::TrustFromGetwebIn(const std::filesystem::path& tools_dir) const {
  // Without overwrite_existing, copy_file would fail when an earlier emulator's certificate is
  // already there.
  std::filesystem::copy_file(TrustFile(), tools_dir / "getweb-trust.pem",
                             std::filesystem::copy_options::overwrite_existing);
}

std::string RouterEmulatorProcess::LogText() const { return ReadFile(dir_ / "emulator.log"); }

bool RouterEmulatorProcess::ReloadScript(const std::string& script) {
  using std::filesystem::perms;
  if (pid_ <= 0) return false;
  // The log may hold lines of earlier reloads, so the wait is for one more: with two there
  // already, it ends at the third. Counting after the signal could include the new line and wait
  // for one that never comes.
  const int before = CountOf(LogText(), "script reloaded");
  WriteFile(dir_ / "script", script, perms::owner_read | perms::owner_write);
  ::kill(pid_, SIGHUP);
  const auto limit = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < limit) {
    if (CountOf(LogText(), "script reloaded") > before) return true;
    std::this_thread::sleep_for(kPollStep);
  }
  return false;
}

std::string RandomLoopbackAddress() {
  std::random_device seed;
  std::uniform_int_distribution<int> byte(1, 254);
  return "127." + std::to_string(byte(seed)) + "." + std::to_string(byte(seed)) + "." + std::to_string(byte(seed));
}

}  // namespace test_support
