// The soak: many connect → echoes → disconnect cycles in the client's window against the
// router emulator on loopback, then one connection held up through thousands of echoes,
// with the time-outs and the echo period scaled down (VEXAKEY_TIME_SCALE). It reports
// the client's resident memory, open descriptors, threads, child processes and the files
// in its folder before, after a first warm-up cycle and at the end.
// Goal: from the warm-up to the end, RSS grows by at most 2 MB and the other figures
// not at all. Exit status 0 when the goal is met, 1 when not, 2 when it could not run.
//
//   soak [--cycles N] [--echoes-per-cycle N] [--echoes N] [--scale S]
//   (defaults: 500 cycles, 2 echoes each, then 2000 echoes, scale 0.01)
//
// Needs root for the router's ports and an adapter with an address.
#include <QApplication>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "loopback_world.h"

namespace {

namespace fs = std::filesystem;
using vexakey::texts::kConnectCaption;
using vexakey::texts::kDisconnectCaption;

struct Options {
  int cycles = 500;
  int echoes_per_cycle = 2;
  int echoes = 2000;
  std::string scale = "0.01";
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--cycles") options.cycles = std::atoi(value);
    else if (name == "--echoes-per-cycle") options.echoes_per_cycle = std::atoi(value);
    else if (name == "--echoes") options.echoes = std::atoi(value);
    else if (name == "--scale") options.scale = value;
    else return false;
  }
  return argc % 2 == 1 && options.cycles >= 1 && options.echoes_per_cycle >= 0 && options.echoes >= 0;
}

// A "Name:  value kB" line of /proc/self/status.
long StatusValue(std::string_view name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
      return std::atol(line.c_str() + name.size() + 1);
  return -1;
}

long CountEntries(const fs::path& folder) {
  long count = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

// Processes whose parent is this one: a getweb never waited for stays as a zombie.
long CountChildren() {
  long count = 0;
  const std::string parent = std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const std::size_t after_name = text.rfind(") ");
    if (after_name == std::string::npos) continue;
    // ") S ppid ...": the state, then the parent's id.
    std::istringstream rest(text.substr(after_name + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == parent) ++count;
  }
  return count;
}

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  return files;
}

struct Figures {
  long rss_kb, descriptors, threads, children;
  std::set<std::string> files;
};

Figures Measure(const bench::LoopbackWorld& world) {
  std::set<std::string> files = FilesIn(world.base());
  if (fs::exists(world.work_folder())) {
    for (const std::string& file : FilesIn(world.work_folder())) files.insert("work folder/" + file);
  }
  return {StatusValue("VmRSS"), CountEntries("/proc/self/fd"), StatusValue("Threads"), CountChildren(), files};
}

void Print(const char* when, const Figures& f) {
  std::printf("%-28s RSS %7ld kB  descriptors %3ld  threads %3ld  children %2ld  files %3zu\n", when, f.rss_kb,
              f.descriptors, f.threads, f.children, f.files.size());
  std::fflush(stdout);
}

// The files of `now` that `before` did not have, one a line.
void PrintNewFiles(const Figures& before, const Figures& now) {
  for (const std::string& file : now.files)
    if (!before.files.contains(file)) std::printf("  new file: %s\n", file.c_str());
}

// Echo counts read from the router's log at most every 100 ms: the log grows by a line
// an echo, and reading it at every round of events would cost more than the echo.
class EchoCounter {
 public:
  explicit EchoCounter(const bench::LoopbackWorld& world) : world_(world) {}
  int Now() {
    const auto now = std::chrono::steady_clock::now();
    if (now - read_at_ >= std::chrono::milliseconds(100)) {
      count_ = world_.Echoes();
      read_at_ = now;
    }
    return count_;
  }

 private:
  const bench::LoopbackWorld& world_;
  std::chrono::steady_clock::time_point read_at_{};
  int count_ = 0;
};

// Lets the window settle: workers that are ending finish, getweb runs are reaped.
void Settle(bench::LoopbackWorld& world) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  world.RunUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

bool WaitForEchoes(bench::LoopbackWorld& world, EchoCounter& echoes, int count) {
  const int target = echoes.Now() + count;
  return world.RunUntil([&] { return echoes.Now() >= target; });
}

// Connect, `echoes` echoes, disconnect; false with the step that failed on stderr.
bool Cycle(bench::LoopbackWorld& world, EchoCounter& counter, int echoes) {
  world.Click();
  if (!world.RunUntilCaption(kDisconnectCaption)) return std::cerr << "soak: no connection\n", false;
  if (!WaitForEchoes(world, counter, echoes)) return std::cerr << "soak: the echoes stopped\n", false;
  world.Click();
  if (!world.RunUntilCaption(kConnectCaption)) return std::cerr << "soak: no disconnect\n", false;
  return true;
}

// One connection through `count` echoes, reporting progress; false when it was lost.
bool HoldThroughEchoes(bench::LoopbackWorld& world, EchoCounter& counter, int count) {
  world.Click();
  if (!world.RunUntilCaption(kDisconnectCaption)) return std::cerr << "soak: no connection\n", false;
  for (int done = 0; done < count; done += 250) {
    // Each echo is at most a minute apart even unscaled; RunUntil gives up after 60 s.
    for (int step = 0; step < std::min(250, count - done); step += 50)
      if (!WaitForEchoes(world, counter, std::min(50, count - done - step)))
        return std::cerr << "soak: the echoes stopped\n", false;
    if (!world.Shows(kDisconnectCaption)) return std::cerr << "soak: the connection was lost\n", false;
    std::printf("  %d echoes\n", std::min(done + 250, count));
    std::fflush(stdout);
  }
  world.Click();
  if (!world.RunUntilCaption(kConnectCaption)) return std::cerr << "soak: no disconnect\n", false;
  return true;
}

bool MeetsGoal(const Figures& warm, const Figures& end) {
  return end.rss_kb - warm.rss_kb <= 2048 && end.descriptors <= warm.descriptors && end.threads <= warm.threads &&
         end.children <= warm.children && std::includes(warm.files.begin(), warm.files.end(), end.files.begin(),
                                                        end.files.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: soak [--cycles N] [--echoes-per-cycle N] [--echoes N] [--scale S]\n";
    return 2;
  }
  if (const std::string why = bench::WhyLoopbackWorldCannotRun(); !why.empty()) {
    std::cerr << "soak: cannot run: " << why << "\n";
    return 2;
  }
  ::setenv("VEXAKEY_TIME_SCALE", options.scale.c_str(), 1);
  bench::LoopbackWorld world;
  if (!world.ready()) return std::cerr << "soak: the window did not reach the connection page\n", 2;
  EchoCounter counter(world);
  const Figures start = Measure(world);
  Print("start (logged in)", start);

  if (!Cycle(world, counter, options.echoes_per_cycle)) return 1;
  Settle(world);
  const Figures warm = Measure(world);
  Print("after the first cycle", warm);
  PrintNewFiles(start, warm);

  for (int cycle = 2; cycle <= options.cycles; ++cycle) {
    if (!Cycle(world, counter, options.echoes_per_cycle)) return std::cerr << "soak: cycle " << cycle << "\n", 1;
    if (cycle % 50 == 0) {
      Settle(world);
      Print(("after " + std::to_string(cycle) + " cycles").c_str(), Measure(world));
    }
  }
  if (options.echoes > 0) {
    if (!HoldThroughEchoes(world, counter, options.echoes)) return 1;
    Settle(world);
    Print(("after " + std::to_string(options.echoes) + " echoes").c_str(), Measure(world));
  }
  Settle(world);
  const Figures end = Measure(world);
  Print("end", end);
  PrintNewFiles(warm, end);
  const bool met = MeetsGoal(warm, end);
  std::printf("RSS growth since the first cycle: %+ld kB; goal %s\n", end.rss_kb - warm.rss_kb,
              met ? "met" : "NOT met");
  return met ? 0 : 1;
}
