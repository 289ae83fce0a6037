#include "getweb_sweep.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include "process_handle.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/web_request_runner.h"
#include "vexakey/tunnel/tunnel_file.h"

namespace vexakey::ipseclose {

namespace {

using vexakey::router::WebRequest;

// The requests of the user edition; the administrator edition's are not the client's.
constexpr std::array kClientRequests = {
    WebRequest::kStart, WebRequest::kResponse, WebRequest::kStolenKeyReport, WebRequest::kConnectionState,
    WebRequest::kEcho,  WebRequest::kStop,     WebRequest::kStopResponse};

// The process id a /proc entry is named by; nothing for the entries that are not processes.
std::optional<pid_t> ProcessIdOf(const std::string& name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

// The process whose /proc folder this is runs `getweb` as this user. Asked after its pidfd
// was opened, so the answer is about the process the pidfd holds.
bool RunsGetwebOfOurs(const std::filesystem::path& process, const std::filesystem::path& getweb) {
  struct stat status {};
  if (::stat(process.c_str(), &status) != 0 || status.st_uid != ::geteuid()) return false;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink(process / "exe", error);
  return !error && program == getweb;
}

// Drops the runs that have ended; waits at most `limit_ms` for the first end.
void DropEnded(std::vector<OwnedFd>& runs, int limit_ms) {
  std::vector<pollfd> fds;
  for (const OwnedFd& run : runs) fds.push_back({run.get(), POLLIN, 0});
  int ready;
  do {
    ready = ::poll(fds.data(), fds.size(), limit_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return;
  std::vector<OwnedFd> running;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (fds[i].revents == 0) running.push_back(std::move(runs[i]));
  }
  runs = std::move(running);
}

// Waits until every run has ended, or `limit_ms` have passed.
void WaitForAll(std::vector<OwnedFd>& runs, int limit_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
  while (!runs.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    DropEnded(runs, static_cast<int>(left));
  }
}

}  // namespace

std::filesystem::path GetwebBesideThisProgram() {
  // The folder the launcher finds the client's getweb in: tools beside this program.
  const std::filesystem::path tools = platform::ToolsFolder();
  return tools.empty() ? tools : tools / "getweb";
}

GetwebRuns GetwebRuns::Stop(const std::filesystem::path& getweb) {
  GetwebRuns found;
  if (getweb.empty()) return found;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::optional<pid_t> pid = ProcessIdOf(it->path().filename());
    if (!pid) continue;
    OwnedFd run(OpenProcessHandle(*pid));
    if (!run.valid() || !RunsGetwebOfOurs(it->path(), getweb)) continue;
    if (SignalProcess(run.get(), SIGTERM)) found.runs_.push_back(std::move(run));
  }
  return found;
}

void GetwebRuns::AwaitEnd(int limit_ms) {
  WaitForAll(runs_, limit_ms);
  for (const OwnedFd& run : runs_) SignalProcess(run.get(), SIGKILL);
  WaitForAll(runs_, limit_ms);
}

void DeleteReplyFiles(const std::filesystem::path& working_dir) {
  for (const WebRequest kind : kClientRequests) {
    tunnel::WipeAndDeleteFile(working_dir / router::ReplyFileOf(kind));
  }
  tunnel::WipeAndDeleteFile(working_dir / router::kGetwebLog);
}

}  // namespace vexakey::ipseclose