// Command round trips through UTAPI -> UTCommand -> the simulated chip (and the HID
// device of model-4 tokens).
// Targets: a read-only command under 50 us; a state-changing one (image written
// back to disk) under 2 ms. Also a whole 2560-byte file written and read back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "vexakey/vexatoken/token_store.h"
#include "UTAPI.h"

namespace {

constexpr uint32_t kFileId = 0xEF01;
constexpr uint32_t kFileSize = 2560;

// A simulation directory with one formatted token in reader 0, connected, with a
// 2560-byte file selected.
class BenchToken {
 public:
  explicit BenchToken(int model = 2) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexakey-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("VEXAKEY_TRANSPORT", "sim", 1);
    ::setenv("VEXAKEY_SIM_DIR", root_.c_str(), 1);
    vexakey::vexatoken::TokenStore store(vexakey::transport::SimDirectory(root_, 2));
    const auto image = store.Resolve("bench");
    int slot = -1;
    UT_FILEINFO file{kFileId, 0, 0x0F, 0x0F, kFileSize};
    if (!store.Create(image, vexakey::tokensim::MakeBlankToken(model, {1, 2, 3, 4, 5, 6, 7, 8}, false)).empty() ||
        !store.Insert(image, 0, slot).empty() ||
        UT_ConnectDev(store.dir().ReaderName(0).c_str(), &handle_) != UT_OK ||
        UT_Format(handle_, "bench", "5937", "5937", 15, 15) != UT_OK ||
        UT_VerifyOfficerPIN(handle_, "5937") != UT_OK || UT_CreateFile(handle_, &file) != UT_OK ||
        UT_OpenFile(handle_, kFileId) != UT_OK) {
      std::abort();
    }
  }
  UT_HANDLE handle() const { return handle_; }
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

void StateChangingCommand(benchmark::State& state) {
  BenchToken token;
  std::vector<uint8_t> update = {0x00, 0xD6, 0x00, 0x00, 0x10};
  update.resize(update.size() + 16, 0x5A);
  for (auto _ : state) {
    ++update.back();  // a new value each time, so every command really changes the image
    benchmark::DoNotOptimize(token.Send(update));
  }
}
BENCHMARK(StateChangingCommand)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// UT_WriteFile then UT_ReadFile of the whole file; the command count is reported.
void WriteAndRead2560Bytes(benchmark::State& state) {
  BenchToken token(static_cast<int>(state.range(0)));
  std::vector<uint8_t> data(kFileSize, 0x33), back(kFileSize);
  for (auto _ : state) {
    ++data[0];
    uint32_t count = kFileSize;
    if (UT_WriteFile(token.handle(), 0, data.data(), kFileSize, &count) != UT_OK) std::abort();
    count = kFileSize;
    if (UT_ReadFile(token.handle(), 0, back.data(), kFileSize, &count) != UT_OK || back != data) std::abort();
  }
  // Per read or write: GET DATA for the piece size, then the pieces.
  const int chunk = state.range(0) >= 3 ? 244 : state.range(0) == 2 ? 195 : 123;
  state.counters["commands"] = 2.0 * (1 + (kFileSize + chunk - 1) / chunk);
}
// 64 KiB through UT_DESCrypt: 128-byte APDUs on model 2, 1792-byte HID exchanges on
// model 4.
void DesEncrypt64KiB(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  BenchToken token(model);
  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  if (UT_VerifyUserPIN(token.handle(), "5937") != UT_OK || UT_WriteKey(token.handle(), 1, 2, 0x0F, 0x0F, key, 16) != UT_OK) {
    std::abort();
  }
  constexpr uint32_t kLength = 64 * 1024;
  std::vector<uint8_t> in(kLength, 0x42), out(kLength);
  for (auto _ : state) {
    uint32_t count = kLength;
    if (UT_DESCrypt(token.handle(), 2, 1, in.data(), kLength, out.data(), &count) != UT_OK) std::abort();
  }
  state.counters["exchanges"] = model == 4 ? (kLength + 1791) / 1792 : kLength / 128;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLength);
}
BENCHMARK(DesEncrypt64KiB)->Arg(2)->Arg(4)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

BENCHMARK(WriteAndRead2560Bytes)->Arg(1)->Arg(2)->Arg(4)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
