// The CPU a client spends sitting idle with a token inserted: the transport's device
// monitor with callbacks registered for every reader, as the client does at start-up,
// over a stretch of wall time (60 s by default). Measured for the PC/SC back end (a
// pcscd of this program's own with a vsmartcard-vpcd reader holding the token; pcscd's
// own CPU is not the client's) and for the simulated readers. The goal is under 0.05 s
// of CPU per minute.
//   idle_cpu_bench [seconds]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pcscd_fixture.h"
#include "sim_tokens.h"
#include "UTCommand.h"

namespace {

int Refresh(void*) { return 0; }  // the client refreshes its reader list; nothing to time

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<std::string> Readers() {
  std::uint32_t length = 0;
  if (UTListReaders(nullptr, &length, nullptr) != UTC_OK) return {};
  std::vector<char> names(length);
  if (UTListReaders(names.data(), &length, nullptr) != UTC_OK) return {};
  std::vector<std::string> readers;
  for (const char* p = names.data(); *p; p += std::strlen(p) + 1) readers.emplace_back(p);
  return readers;
}

// Registers for every reader, waits out the stretch, and prints the CPU it took.
void Measure(const char* what, int seconds) {
  const auto readers = Readers();
  for (const std::string& reader : readers) {
    if (UTSetDevChgFunc(reader.c_str(), Refresh, Refresh, nullptr, 0) != UTC_OK) {
      std::printf("%s: cannot watch %s\n", what, reader.c_str());
      return;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the monitor settles
  const double before = CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double used = CpuSeconds() - before;
  std::printf("%-28s %zu readers, %d s idle: %.4f s CPU (%.4f %% of a core)\n", what, readers.size(), seconds, used,
              100.0 * used / seconds);
  for (const std::string& reader : readers) UTSetDevChgFunc(reader.c_str(), nullptr, nullptr, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  {
    test_support::PcscdWithVirtualReaders pcscd;
    if (!pcscd.skip_reason().empty()) {
      std::printf("PC/SC: skipped: %s\n", pcscd.skip_reason().c_str());
    } else {
      pcscd.Insert(pcscd.FactoryFresh("idle", 2, "0102030405060708"), 0);
      Measure("PC/SC (pcscd, vpcd)", seconds);
    }
  }
  {
    test_support::SimTokens sim;
    sim.CreateInserted("idle", 0);
    Measure("simulated readers", seconds);
  }
  return 0;
}
