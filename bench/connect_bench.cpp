// A whole connect in the client's window, from the action button to "VPN connection
// OK.", against the router emulator on loopback with no tunnel, and the longest stall of
// the window's event loop while it connects, echoes and disconnects.
// Targets: a connect within 0.4 s (median); no stall of 50 ms or more.
//
// Needs root for the router's ports (443, 10443, 80) and an adapter with an address.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <string>

#include "loopback_world.h"

namespace {

using Clock = std::chrono::steady_clock;
using ConnectedWorld = bench::LoopbackWorld;

bool CanRun(benchmark::State& state) {
  const std::string why = bench::WhyLoopbackWorldCannotRun();
  if (!why.empty()) state.SkipWithError(why.c_str());
  return why.empty();
}

// Real pauses: the button to "VPN connection OK." (the Disconnect caption follows it at
// once), then an untimed disconnect before the next round.
void BM_Connect(benchmark::State& state) {
  if (!CanRun(state)) return;
  ::unsetenv("VEXAKEY_TIME_SCALE");
  ConnectedWorld world;
  if (!world.ready()) return state.SkipWithError("the window did not reach the connection page");
  for (auto _ : state) {
    const auto start = Clock::now();
    world.Click();
    if (!world.RunUntilCaption(vexakey::texts::kDisconnectCaption)) return state.SkipWithError("no connection");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    world.Click();
    if (!world.RunUntilCaption(vexakey::texts::kConnectCaption)) return state.SkipWithError("no disconnect");
  }
  state.counters["longest_stall_ms"] = world.LongestStallMs();
}
BENCHMARK(BM_Connect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Pauses at a twentieth: a connect, three echoes (one every 3 s), a disconnect; the
// figure is the window's longest stall across them.
void BM_StallThroughConnectEchoesDisconnect(benchmark::State& state) {
  if (!CanRun(state)) return;
  ::setenv("VEXAKEY_TIME_SCALE", "0.05", 1);
  ConnectedWorld world;
  if (!world.ready()) return state.SkipWithError("the window did not reach the connection page");
  for (auto _ : state) {
    world.Click();
    if (!world.RunUntilCaption(vexakey::texts::kDisconnectCaption)) return state.SkipWithError("no connection");
    const int echoes = world.Echoes();
    if (!world.RunUntil([&] { return world.Echoes() >= echoes + 3; })) return state.SkipWithError("no echoes");
    world.Click();
    if (!world.RunUntilCaption(vexakey::texts::kConnectCaption)) return state.SkipWithError("no disconnect");
  }
  state.counters["longest_stall_ms"] = world.LongestStallMs();
  ::unsetenv("VEXAKEY_TIME_SCALE");
}
BENCHMARK(BM_StallThroughConnectEchoesDisconnect)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("target BM_Connect", "median under 400 ms");
  benchmark::AddCustomContext("target longest_stall_ms", "under 50 ms");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
