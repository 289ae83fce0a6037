// How soon a connect that cannot succeed says so: in the client's window against the
// router emulator on loopback, with real pauses (time scale 1), from the action button
// to the failure's message box with the Connect caption back and enabled. Each kind of
// router runs in a window of its own, several times; the median is what counts.
// Targets (median): a router that refuses connections, under 5 s; one that refuses the
// router login (HTTP 401, as a wrong router password gets), under 3 s. A router that
// answers HTTP 500 is measured beside them against the 5 s of a router that is down.
//
//   failure_bench [--runs N] [--only refused|http-500|wrong-password]   (default 5 runs)
//
// Exit status 0 when every median measured meets its target, 1 when not, 2 when it could
// not run. Needs root for the router's ports and an adapter with an address.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "loopback_world.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scenario {
  const char* name;
  const char* router;  // what the router does, for the report
  double target_s;
  std::function<bool(bench::LoopbackWorld&)> prepare;
};

const Scenario kScenarios[] = {
    {"refused", "refuses connections (nothing listens)", 5.0,
     [](bench::LoopbackWorld& world) {
       world.router().Kill();
       return true;
     }},
    {"http-500", "answers the start request with HTTP 500", 5.0,
     [](bench::LoopbackWorld& world) { return world.router().ReloadScript("start http 500\n"); }},
    {"wrong-password", "refuses the router login (HTTP 401)", 3.0,
     [](bench::LoopbackWorld& world) { return world.router().ReloadScript("start http 401\n"); }},
};

struct Options {
  int runs = 5;
  std::string only;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--runs") {
      options.runs = std::atoi(argv[i + 1]);
    } else if (name == "--only") {
      options.only = argv[i + 1];
    } else {
      return false;
    }
  }
  const bool known = options.only.empty() || std::any_of(std::begin(kScenarios), std::end(kScenarios),
                                                         [&](const Scenario& s) { return options.only == s.name; });
  return argc % 2 == 1 && options.runs >= 1 && known;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One connect: seconds until the box and the Connect caption; negative when neither came
// (or the connect succeeded: the router was not made to fail).
double TimeFailedConnect(bench::LoopbackWorld& world, std::string& box) {
  const std::size_t boxes_before = world.BoxTexts().size();
  const auto start = Clock::now();
  world.Click();
  const auto reported = [&] {
    return world.BoxTexts().size() > boxes_before && world.Shows(vexakey::texts::kConnectCaption);
  };
  // Generous: the old way took minutes.
  world.RunUntil([&] { return reported() || world.Shows(vexakey::texts::kDisconnectCaption); },
                 std::chrono::seconds(600));
  if (!reported()) return -1;
  box = world.BoxTexts().back();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs one scenario; false when it missed its target or could not run.
bool RunScenario(const Scenario& scenario, int runs) {
  bench::LoopbackWorld world;
  if (!world.ready() || !scenario.prepare(world)) {
    std::printf("%-15s could not be set up\n", scenario.name);
    return false;
  }
  std::vector<double> seconds;
  std::string box;
  for (int run = 1; run <= runs; ++run) {
    const double took = TimeFailedConnect(world, box);
    if (took < 0) {
      std::printf("%-15s run %d: no failure reported within 600 s, or the connect succeeded\n", scenario.name, run);
      return false;
    }
    std::printf("%-15s run %d: %.3f s\n", scenario.name, run, took);
    std::fflush(stdout);
    seconds.push_back(took);
  }
  const double median = Median(seconds);
  const bool met = median < scenario.target_s;
  std::printf("%-15s router %s\n%-15s box \"%s\"\n%-15s median %.3f s over %d runs, target under %.1f s: %s\n",
              scenario.name, scenario.router, "", box.c_str(), "", median, runs, scenario.target_s,
              met ? "met" : "MISSED");
  std::fflush(stdout);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  ::unsetenv("VEXAKEY_TIME_SCALE");  // real pauses
  QApplication app(argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: failure_bench [--runs N] [--only refused|http-500|wrong-password]\n");
    return 2;
  }
  const std::string why = bench::WhyLoopbackWorldCannotRun();
  if (!why.empty()) {
    std::fprintf(stderr, "failure_bench cannot run: %s\n", why.c_str());
    return 2;
  }
  bool all_met = true;
  for (const Scenario& scenario : kScenarios) {
    if (!options.only.empty() && options.only != scenario.name) continue;
    all_met = RunScenario(scenario, options.runs) && all_met;
  }
  return all_met ? 0 : 1;
}
