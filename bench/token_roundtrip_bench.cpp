// One command round trip through UTAPI -> UTCommand -> the simulated chip.
// Targets: a read-only command under 50 us; a state-changing one (image written
// back to disk) under 2 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "UTAPI.h"
#include "token_store.h"

namespace {

// A simulation directory with one model-2 token in reader 0, connected.
class BenchToken {
 public:
  BenchToken() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexakey-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("VEXAKEY_SIM_DIR", root_.c_str(), 1);
    vexatoken::TokenStore store(utcommand::SimDirectory(root_, 2));
    const auto image = store.Resolve("bench");
    int slot = -1;
    if (!store.Create(image, tokensim::MakeBlankToken(2, {1, 2, 3, 4, 5, 6, 7, 8}, false)).empty() ||
        !store.Insert(image, 0, slot).empty() ||
        UT_ConnectDev(store.dir().ReaderName(0).c_str(), &handle_) != UT_OK) {
      std::abort();
    }
  }
  ~BenchToken() {
    UT_DisconnectDev(handle_);
    std::filesystem::remove_all(root_);
  }
  // Returns the status word.
  uint32_t Send(const std::vector<uint8_t>& command) {
    uint8_t response[512];
    uint32_t length = sizeof response;
    uint32_t sw = 0;
    if (UT_Transmit(handle_, command.data(), static_cast<uint32_t>(command.size()), response, &length, &sw) != UT_OK) {
      std::abort();
    }
    return sw;
  }

 private:
  std::filesystem::path root_;
  UT_HANDLE handle_ = nullptr;
};

void ReadOnlyCommand(benchmark::State& state) {
  BenchToken token;
  const std::vector<uint8_t> get_challenge = {0x00, 0x84, 0x00, 0x00, 0x08};
  for (auto _ : state) benchmark::DoNotOptimize(token.Send(get_challenge));
}
BENCHMARK(ReadOnlyCommand)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
