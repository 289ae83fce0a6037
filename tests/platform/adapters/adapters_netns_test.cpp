// The kernel reader in a network namespace of its own, where the interfaces and routes
// are known: two veth pairs, addresses on one end of each, and two default routes whose
// metrics order them against the order they were added in. The namespace lives in a
// forked child, which reads the table and sends what it read to the test through a pipe.
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "setup_skip.h"
#include "vexakey/platform/adapters.h"

extern char** environ;

namespace {

using Strings = std::vector<std::string>;

// ---- In the child.

bool WriteFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && written;
}

// A new network namespace; where plain root may not make one, a user namespace maps
// this user to root in it. Empty when it worked, else why not.
std::string EnterNewNetworkNamespace() {
  if (::unshare(CLONE_NEWNET) == 0) return "";
  if (errno != EPERM) return std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    return std::string("unshare(CLONE_NEWUSER|CLONE_NEWNET): ") + std::strerror(errno);
  }
  if (!WriteFile("/proc/self/setgroups", "deny") ||
      !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    return std::string("user namespace maps: ") + std::strerror(errno);
  }
  return "";
}

// Runs `ip` with these arguments, no shell, and waits for it. Empty when it exited
// with 0, else the command and how it ended.
std::string RunIp(const Strings& arguments) {
  Strings words = {"ip"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string command;
  for (const std::string& word : words) command += (command.empty() ? "" : " ") + word;

  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) return command + ": " + std::strerror(spawned);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return command + ": waitpid: " + std::strerror(errno);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return command + ": ended with status " + std::to_string(status);
}

const std::vector<Strings> kNetworkSetup = {
    {"link", "add", "a0", "type", "veth", "peer", "name", "a1"},
    {"link", "add", "b0", "type", "veth", "peer", "name", "b1"},
    {"link", "set", "a0", "address", "02:00:00:00:0a:00"},
    {"link", "set", "b0", "address", "02:00:00:00:0b:00"},
    {"link", "set", "lo", "up"},
    {"link", "set", "a0", "up"},
    {"link", "set", "a1", "up"},
    {"link", "set", "b0", "up"},
    {"link", "set", "b1", "up"},
    {"addr", "add", "10.1.0.5/24", "dev", "a0"},
    {"addr", "add", "10.2.0.7/24", "dev", "b0"},
    {"route", "add", "default", "via", "10.1.0.1", "dev", "a0", "metric", "200"},
    {"route", "add", "default", "via", "10.2.0.1", "dev", "b0", "metric", "100"},
    // Neither changes the answers, but both must be read: another table's default
    // route with the lowest metric, and a multipath default route.
    {"route", "add", "default", "via", "10.1.0.9", "dev", "a0", "metric", "1", "table", "100"},
    {"route", "add", "default", "metric", "300", "nexthop", "via", "10.1.0.1", "dev", "a0", "nexthop", "via",
     "10.2.0.1", "dev", "b0"},
};

std::string HexText(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text.empty() ? "-" : text;
}

// The report, one item a line: "status ok|skip|fail [why]", then "route <address>"
// lines and "adapter <name> <index> <hex MAC or -> <address> <gateway or ->" lines,
// or "unreadable routes|adapters".
std::string ReadTableInNewNamespace() {
  if (const std::string reason = EnterNewNetworkNamespace(); !reason.empty()) return "status skip " + reason + "\n";
  for (const Strings& command : kNetworkSetup) {
    if (const std::string failure = RunIp(command); !failure.empty()) return "status fail " + failure + "\n";
  }
  std::ostringstream report;
  report << "status ok\n";
  vexakey::platform::AdapterTable& table = vexakey::platform::SystemAdapterTable();
  if (const auto addresses = table.DefaultRouteAddresses()) {
    for (const std::string& address : *addresses) report << "route " << address << "\n";
  } else {
    report << "unreadable routes\n";
  }
  if (const auto adapters = table.Adapters()) {
    for (const vexakey::platform::AdapterEntry& adapter : *adapters) {
      report << "adapter " << adapter.name << " " << ::if_nametoindex(adapter.name.c_str()) << " "
             << HexText(adapter.hardware_address) << " " << adapter.address << " "
             << (adapter.gateway.empty() ? "-" : adapter.gateway) << "\n";
    }
  } else {
    report << "unreadable adapters\n";
  }
  return report.str();
}

// ---- In the test.

struct ReportedAdapter {
  std::string name;
  unsigned index = 0;
  std::string mac;
  std::string address;
  std::string gateway;
};

struct Report {
  std::string status{};
  std::string reason{};
  Strings routes{};
  std::vector<ReportedAdapter> adapters{};
  Strings unreadable{};
};

Report ParseReport(const std::string& text) {
  Report report;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "status") {
      words >> report.status >> std::ws;
      std::getline(words, report.reason);
    } else if (kind == "route") {
      words >> report.routes.emplace_back();
    } else if (kind == "adapter") {
      ReportedAdapter& adapter = report.adapters.emplace_back();
      words >> adapter.name >> adapter.index >> adapter.mac >> adapter.address >> adapter.gateway;
    } else if (kind == "unreadable") {
      words >> report.unreadable.emplace_back();
    }
  }
  return report;
}

// What the child wrote before it ended; a child that died says so in the status.
Report RunInChild() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {.status = "fail", .reason = "pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const std::string report = ReadTableInNewNamespace();
    const bool written = ::write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t received;
  while ((received = ::read(ends[0], buffer, sizeof(buffer))) != 0) {
    if (received > 0) text.append(buffer, static_cast<std::size_t>(received));
    else if (errno != EINTR) break;
  }
  ::close(ends[0]);
  if (child < 0) return {.status = "fail", .reason = "fork"};
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {.status = "fail", .reason = "the child ended with status " + std::to_string(status) + ": " + text};
  }
  return ParseReport(text);
}

bool ProgramOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path == nullptr ? "" : path);
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (!directory.empty() && ::access((std::filesystem::path(directory) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

TEST(AdaptersInNetworkNamespace, ReadsTheNamespacesAdaptersAndDefaultRoutes) {
  if (!ProgramOnPath("ip")) return test_support::SkipForMissingSetup("ip (iproute2) is not installed");
  const Report report = RunInChild();
  if (report.status == "skip") return test_support::SkipForMissingSetup("no network namespace: " + report.reason);
  ASSERT_EQ(report.status, "ok") << report.reason;
  EXPECT_TRUE(report.unreadable.empty()) << report.unreadable.front();

  // Metric 100 on b0 before metric 200 on a0, though a0's route was added first.
  EXPECT_EQ(report.routes, (Strings{"10.2.0.7", "10.1.0.5"}));

  std::map<std::string, ReportedAdapter> by_name;
  unsigned previous_index = 0;
  for (const ReportedAdapter& adapter : report.adapters) {
    EXPECT_GT(adapter.index, previous_index) << adapter.name << " is out of index order";
    previous_index = adapter.index;
    by_name[adapter.name] = adapter;
  }
  ASSERT_EQ(report.adapters.size(), 4u) << "a0, a1, b0, b1 and not lo";
  ASSERT_EQ(by_name.size(), 4u);
  for (const char* name : {"a0", "a1", "b0", "b1"}) ASSERT_TRUE(by_name.contains(name)) << name;

  EXPECT_EQ(by_name["a0"].mac, "020000000a00");
  EXPECT_EQ(by_name["a0"].address, "10.1.0.5");
  EXPECT_EQ(by_name["a0"].gateway, "10.1.0.1");
  EXPECT_EQ(by_name["b0"].mac, "020000000b00");
  EXPECT_EQ(by_name["b0"].address, "10.2.0.7");
  EXPECT_EQ(by_name["b0"].gateway, "10.2.0.1");
  for (const char* peer : {"a1", "b1"}) {
    EXPECT_EQ(by_name[peer].mac.size(), 12u) << peer;
    EXPECT_EQ(by_name[peer].address, "0.0.0.0") << peer;
    EXPECT_EQ(by_name[peer].gateway, "-") << peer;
  }
}

}  // namespace
