// One start-connection request to the router emulator, made by the real getweb and by
// the curl command-line program with the same settings (basic login, certificate
// verification against the emulator's authority, 30 s limit, reply to a file). Both
// are whole program runs, started and waited for as the client does, so the figures
// include process start, TLS set-up and writing the reply. The two take turns, each
// going first every other time, so that a change in the machine's load falls on both.
// Target: getweb at most as slow as curl (median wall time per request).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "router_emulator_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kAdminUser = "benchadmin";
constexpr const char* kGroup = "Sales";
constexpr const char* kReplyName = "startvpn.txt";
constexpr const char* kLogName = "getweb.log";
constexpr int kIterations = 50;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Private to the user: the curl configuration carries the login.
void WritePrivateFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Letters and digits, fresh for every run, so no login of the bench is a known one.
std::string RandomText(std::size_t length) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
  std::random_device seed;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += kAlphabet[pick(seed)];
  return text;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vexakey-getweb-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs a program in `dir` without a shell, standard error to `error_file`; its exit
// status, or -1 when it could not start or did not end normally.
int RunProgram(std::vector<std::string> arguments, const fs::path& dir, const fs::path& error_file) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "status=0&version=2&challenge=<16 characters>", as the emulator answers a start.
bool IsChallengeReply(const std::string& reply) {
  const std::string_view kField = "&challenge=";
  const std::size_t at = reply.find(kField);
  if (!reply.starts_with("status=0&") || at == std::string::npos) return false;
  const std::string challenge = reply.substr(at + kField.size());
  return challenge.substr(0, challenge.find_first_of("&\r\n")).size() == 16;
}

// The emulator with one key and an administrator login, and a tools directory
// holding a copy of the built getweb with the emulator's authority beside it. A copy,
// not a link: getweb looks for its trust file beside the program it really is.
class BenchSite {
 public:
  BenchSite()
      : password_(RandomText(16)),
        serial_(RandomText(16)),
        emulator_(dir_.path(), EmulatorSetup()),
        tools_(dir_.path() / "tools") {
    fs::create_directory(tools_);
    if (!emulator_.Listening()) return;
    fs::copy_file(VEXAKEY_GETWEB_PROGRAM, tools_ / "getweb");
    fs::copy_file(emulator_.TrustFile(), tools_ / "getweb-trust.pem");
    // curl reads the login from a file rather than its command line, where any user
    // could see it while curl starts.
    WritePrivateFile(tools_ / "curl.conf", "user = \"" + std::string(kAdminUser) + ":" + password_ + "\"\n");
    ready_ = true;
  }

  bool ready() const { return ready_; }

  int RunGetweb() const {
    return RunProgram({(tools_ / "getweb").string(), "-t", "1", "-T", "30", "-o", kLogName, "-O", kReplyName,
                       "https://" + std::string(kAdminUser) + ":" + password_ + "@" + Authority() + Target()},
                      tools_, tools_ / "getweb.err");
  }

  int RunCurl() const {
    return RunProgram({VEXAKEY_CURL_PROGRAM, "-s", "-S", "--fail", "--cacert", (tools_ / "getweb-trust.pem").string(),
                       "--config", (tools_ / "curl.conf").string(), "-o", "curl.txt", "--max-time", "30",
                       "https://" + Authority() + Target()},
                      tools_, tools_ / "curl.err");
  }

  // One run of each, with its saved reply (and getweb's log line) checked.
  bool CheckOnce(std::string& problem) const {
    const std::string saved_line = "`" + std::string(kReplyName) + "' saved [";
    if (RunGetweb() != 0 || ReadFile(tools_ / kLogName).find(saved_line) == std::string::npos ||
        !IsChallengeReply(ReadFile(tools_ / kReplyName))) {
      problem = "getweb: " + ReadFile(tools_ / kLogName) + ReadFile(tools_ / "getweb.err");
      return false;
    }
    if (RunCurl() != 0 || !IsChallengeReply(ReadFile(tools_ / "curl.txt"))) {
      problem = "curl: " + ReadFile(tools_ / "curl.err");
      return false;
    }
    return true;
  }

 private:
  // Called while constructing: uses only the members declared before emulator_.
  test_support::RouterEmulatorSetup EmulatorSetup() const {
    test_support::RouterEmulatorSetup setup;
    setup.config = "admin " + std::string(kAdminUser) + " " + password_ + "\ngroup " + kGroup + "\nkey " + serial_ +
                   " " + RandomText(16) + " " + kGroup + "\n";
    return setup;
  }
  std::string Authority() const {
    return emulator_.address() + ":" + std::to_string(emulator_.https_ports().front());
  }
  std::string Target() const {
    return "/usbStartConnection.htm?version=2&grpname=" + std::string(kGroup) + "&usbsn=" + serial_ + "&os=other";
  }

  TempDir dir_;
  std::string password_;
  std::string serial_;
  test_support::RouterEmulatorProcess emulator_;
  fs::path tools_;
  bool ready_ = false;
};

// Wall time of every run, for the medians compared at the end.
using Samples = std::vector<double>;

double MedianMs(Samples samples) {
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

template <typename Run>
bool TimeRun(Samples& samples, Run run) {
  const auto start = std::chrono::steady_clock::now();
  if (run() != 0) return false;
  samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  return true;
}

// One iteration is a run of each program, getweb first in every other one.
void MeasureTurns(benchmark::State& state, const BenchSite& site, Samples& getweb_ms, Samples& curl_ms) {
  getweb_ms.clear();
  curl_ms.clear();
  bool getweb_first = true;
  for (auto _ : state) {
    const auto getweb = [&] { return TimeRun(getweb_ms, [&] { return site.RunGetweb(); }); };
    const auto curl = [&] { return TimeRun(curl_ms, [&] { return site.RunCurl(); }); };
    const bool ran = getweb_first ? getweb() && curl() : curl() && getweb();
    if (!ran) {
      state.SkipWithError("the request failed");
      break;
    }
    getweb_first = !getweb_first;
  }
  state.counters["getweb_median_ms"] = MedianMs(getweb_ms);
  state.counters["curl_median_ms"] = MedianMs(curl_ms);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const BenchSite site;
  std::string problem;
  if (!site.ready()) {
    std::fprintf(stderr, "getweb_curl_bench: the router emulator did not start\n");
    return 1;
  }
  if (!site.CheckOnce(problem)) {
    std::fprintf(stderr, "getweb_curl_bench: %s\n", problem.c_str());
    return 1;
  }

  Samples getweb_ms, curl_ms;
  benchmark::RegisterBenchmark("getweb_and_curl_start_request", [&](benchmark::State& state) {
    MeasureTurns(state, site, getweb_ms, curl_ms);
  })->Iterations(kIterations)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double getweb = MedianMs(getweb_ms);
  const double curl = MedianMs(curl_ms);
  if (getweb > 0 && curl > 0) {
    std::printf("median per request: getweb %.1f ms, curl %.1f ms, getweb/curl %.3f (target at most 1.00)\n", getweb,
                curl, getweb / curl);
  }
  return 0;
}
