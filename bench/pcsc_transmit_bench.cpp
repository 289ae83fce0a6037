// The per-command cost of the transport's PC/SC back end (UTTransmit: argument checks,
// the trace's formatting, the back end, the caller's buffer) against raw SCardTransmit,
// on the same virtual card of a pcscd of this program's own, in the same run. The goal
// is a ratio of at most 1.05.
//
// BM_Interleaved times the two command by command in turn, so drift in pcscd or the
// machine falls on both alike, and compares medians; its "ratio" counter is the answer.
// The other two time each path alone; the transaction pair times a begin and an end.
// Needs pcscd and vsmartcard-vpcd (scripts/install-deps).
#include <benchmark/benchmark.h>
#include <winscard.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "pcscd_fixture.h"
#include "UTCommand.h"

namespace {

using Clock = std::chrono::steady_clock;

// GET DATA tag 0x0B: a small answer, nothing written to the image.
constexpr std::uint8_t kCommand[] = {0x80, 0xCA, 0x00, 0x0B, 0x02};

struct World {
  test_support::PcscdWithVirtualReaders pcscd;
  UTC_HANDLE ours = nullptr;
  SCARDCONTEXT context = 0;
  SCARDHANDLE raw = 0;
  DWORD protocol = 0;
  bool ready = false;

  World() {
    if (!pcscd.skip_reason().empty()) return;
    pcscd.Insert(pcscd.Store("bench", vexakey::tokensim::MakeBlankToken(2, {1, 2, 3, 4, 5, 6, 7, 8}, false)), 0);
    const std::string reader = test_support::PcscdWithVirtualReaders::ReaderName(0);
    // Both hold the card shared, and neither takes a transaction: the library's jobs do,
    // but a transaction would lock the other connection out.
    ready = UTConnectDev(reader.c_str(), &ours) == UTC_OK &&
            SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) == SCARD_S_SUCCESS &&
            SCardConnect(context, reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &raw,
                         &protocol) == SCARD_S_SUCCESS;
  }
  ~World() {
    if (ours) UTDisconnectDev(ours);
    if (raw) SCardDisconnect(raw, SCARD_LEAVE_CARD);
    if (context) SCardReleaseContext(context);
  }

  bool Ours() {
    std::uint8_t response[258];
    std::uint32_t length = sizeof response, sw = 0;
    return UTTransmit(ours, kCommand, sizeof kCommand, response, &length, &sw) == UTC_OK && sw == 0x9000;
  }
  bool Raw() {
    std::uint8_t response[258];
    DWORD length = sizeof response;
    const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    return SCardTransmit(raw, pci, kCommand, sizeof kCommand, nullptr, response, &length) == SCARD_S_SUCCESS &&
           length == 4 && response[2] == 0x90;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

bool Skipped(benchmark::State& state) {
  World& world = TheWorld();
  if (world.ready) return false;
  const std::string reason =
      world.pcscd.skip_reason().empty() ? "the virtual card did not connect" : world.pcscd.skip_reason();
  state.SkipWithError(reason.c_str());
  return true;
}

void BM_UTTransmit(benchmark::State& state) {
  if (Skipped(state)) return;
  for (auto _ : state) {
    if (!TheWorld().Ours()) state.SkipWithError("UTTransmit failed");
  }
}
BENCHMARK(BM_UTTransmit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SCardTransmit(benchmark::State& state) {
  if (Skipped(state)) return;
  for (auto _ : state) {
    if (!TheWorld().Raw()) state.SkipWithError("SCardTransmit failed");
  }
}
BENCHMARK(BM_SCardTransmit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A transaction begun and ended, as every key job brackets its commands: the back end
// begins it on a thread of its own, so that another program holding the key cannot keep
// it waiting past the transaction time-out; this is what that costs against pcsc-lite's
// own begin and end.
void BM_UTTransactionBeginEnd(benchmark::State& state) {
  if (Skipped(state)) return;
  for (auto _ : state) {
    if (UTBeginTransaction(TheWorld().ours) != UTC_OK || UTEndTransaction(TheWorld().ours) != UTC_OK) {
      state.SkipWithError("UTBeginTransaction failed");
    }
  }
}
BENCHMARK(BM_UTTransactionBeginEnd)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SCardTransactionBeginEnd(benchmark::State& state) {
  if (Skipped(state)) return;
  for (auto _ : state) {
    if (SCardBeginTransaction(TheWorld().raw) != SCARD_S_SUCCESS ||
        SCardEndTransaction(TheWorld().raw, SCARD_LEAVE_CARD) != SCARD_S_SUCCESS) {
      state.SkipWithError("SCardBeginTransaction failed");
    }
  }
}
BENCHMARK(BM_SCardTransactionBeginEnd)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One command each way in turn; the medians of both (a load spike of the machine
// falls on a few commands, not on the median) and their ratio.
void BM_Interleaved(benchmark::State& state) {
  if (Skipped(state)) return;
  std::vector<double> ours, raw;
  auto time = [](bool (World::*command)(), std::vector<double>& into) {
    const auto start = Clock::now();
    (TheWorld().*command)();
    into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  };
  bool ours_first = true;  // which goes first changes every time: neither gains by the order
  for (auto _ : state) {
    if (ours_first) {
      time(&World::Ours, ours);
      time(&World::Raw, raw);
    } else {
      time(&World::Raw, raw);
      time(&World::Ours, ours);
    }
    ours_first = !ours_first;
  }
  auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  const double ours_us = median(ours), raw_us = median(raw);
  state.counters["ours_us"] = ours_us;
  state.counters["raw_us"] = raw_us;
  state.counters["ratio"] = ours_us / raw_us;
}
BENCHMARK(BM_Interleaved)->Unit(benchmark::kMicrosecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
