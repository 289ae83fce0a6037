// The user edition's start to its window on the screen: the built program started from a
// copy of the base directory, by hand as a user starts it (no "-A"), with a simulated
// token in the first reader, on a virtual screen of its own (Xvfb); timed from the start
// of the process until the X server reports the window titled "VexaKEY Security" mapped.
// One start first warms the system's caches (fonts, libraries) as any earlier start of
// a session would, and is not counted. Goal: median under 150 ms. Exit status 0 when the
// goal is met, 1 when not, 2 when it could not run.
//
//   window_start_bench [runs] [base directory]
//   (default 40 runs of this build's base directory; another build's, to compare two)
//
// Starts the client's window: run it under the lock the end-to-end tests take.
#include <QCoreApplication>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client_environment.h"
#include "sim_tokens.h"
#include "spawned_program.h"
#include "temp_dir.h"
#include "virtual_screen.h"
#include "window_map_watch.h"

namespace {

namespace fs = std::filesystem;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double kGoalMs = 150;
constexpr auto kMapTimeout = std::chrono::seconds(20);
constexpr auto kEndTimeout = std::chrono::seconds(10);
constexpr const char* kTitle = "VexaKEY Security";

// One start by hand: the time to the window's map, or nothing when it did not show.
std::optional<double> TimeOneStart(const fs::path& program, const fs::path& home, bench::WindowMapWatch& watch) {
  watch.Drain();
  const auto start = bench::WindowMapWatch::Clock::now();
  test_support::SpawnedProgram client({program.string()}, test_support::SpawnOptions{.output_dir = home,
                                                                                      .working_dir = home});
  if (!client.started()) return std::nullopt;
  const auto mapped = watch.WaitForMap(kTitle, kMapTimeout);
  // Ended as a session ends it; the next start must find the instance lock free.
  ::kill(client.pid(), SIGTERM);
  const auto give_up = std::chrono::steady_clock::now() + kEndTimeout;
  while (client.Running() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!mapped) {
    std::printf("the window did not show within %lld s: %s\n", static_cast<long long>(kMapTimeout.count()),
                client.Err().c_str());
    return std::nullopt;
  }
  return Milliseconds(*mapped - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string LoadAverage() {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
  if (runs < 1) {
    std::printf("usage: window_start_bench [runs] [base directory]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);  // the virtual screen's server process
  e2e::VirtualScreen screen;
  if (screen.display().empty()) {
    std::printf("skipped: Xvfb did not start\n");
    return 2;
  }
  test_support::TempDir dir;
  const fs::path base = dir.path() / "base";
  const fs::path home = dir.path() / "home";
  fs::copy(argc > 2 ? argv[2] : VEXAKEY_DIST_DIR, base, fs::copy_options::recursive);
  fs::create_directories(home);
  fs::create_directories(dir.path() / "runtime");
  fs::permissions(dir.path() / "runtime", fs::perms::owner_all);
  const e2e::ClientEnvironment environment;
  const test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir.path() / "runtime").string());
  const test_support::ScopedEnv display("DISPLAY", screen.display());
  const test_support::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
  test_support::SimTokens tokens;
  tokens.CreateFactoryFresh("alice");
  tokens.Insert("alice", 0);
  bench::WindowMapWatch watch(screen.display());
  if (!watch.connected()) {
    std::printf("skipped: cannot connect to %s\n", screen.display().c_str());
    return 2;
  }

  const fs::path program = base / "VexaKey";
  const std::optional<double> warm_up = TimeOneStart(program, home, watch);
  if (!warm_up) return 2;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const std::optional<double> time = TimeOneStart(program, home, watch);
    if (!time) return 2;
    times.push_back(*time);
  }
  const double median = Median(times);
  std::printf("start to window mapped, %d runs (load average %s): median %.1f ms, min %.1f ms, max %.1f ms "
              "(the warm-up start, not counted: %.1f ms); goal: median under %.0f ms\n",
              runs, LoadAverage().c_str(), median, *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), *warm_up, kGoalMs);
  return median < kGoalMs ? 0 : 1;
}
