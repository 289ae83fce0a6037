#include "vexakey/platform/started_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace vexakey::platform {
namespace {

// A small /proc file whole; "" when it cannot be read (the process is gone).
std::string ProcFile(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[1024];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// The parent named in /proc/PID/stat: "pid (comm) state ppid ...", where comm may hold
// blanks and parentheses, so the fields are counted from the last ')'.
std::optional<pid_t> ParentOf(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 >= stat.size()) return std::nullopt;
  const std::size_t start = stat.find(' ', close + 2);
  if (start == std::string::npos) return std::nullopt;
  try {
    return static_cast<pid_t>(std::stol(stat.substr(start + 1)));
  } catch (...) {
    return std::nullopt;
  }
}

bool IsChild(pid_t pid) { return ParentOf(pid) == ::getpid(); }

std::string CommOf(pid_t pid) {
  std::string comm = ProcFile(pid, "comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

}  // namespace

std::vector<pid_t> RunningChildren() {
  std::vector<pid_t> children;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (IsChild(pid)) children.push_back(pid);
  }
  return children;
}

bool EndStartedPrograms(std::string_view name, int wait_ms) {
  std::vector<pid_t> ending;
  for (const pid_t pid : RunningChildren()) {
    if (CommOf(pid) != name) continue;
    if (::kill(pid, SIGTERM) == 0) ending.push_back(pid);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (true) {
    std::erase_if(ending, [](pid_t pid) { return !IsChild(pid) || ProcFile(pid, "stat").find(") Z ") != std::string::npos; });
    if (ending.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ending.empty();
}

}  // namespace vexakey::platform