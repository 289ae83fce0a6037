#include "vexakey/router/web_request_runner.h"

#include <fstream>
#include <limits>
#include <system_error>

#include "vexakey/base/getweb_protocol.h"
#include "vexakey/base/router_certificate.h"
#include "vexakey/platform/clock.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/router/router_replies.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::router {

WaitRequest g_EchoWait;

namespace {

constexpr int kPolls = 10;
constexpr int kStartPauseMs = 1000;
constexpr std::size_t kReplyFileMax = 31;
// A log this short shows nothing yet.
constexpr std::size_t kMinLogSize = 5;

// The two waits differ only in these points.
enum class WaitVariant {
  kWorker,  // WaitForGetweb
  kThread,  // WaitForGetwebThread
};

struct WaitInputs {
  std::string reply_file;
  int attempt;
  int last_attempt;
  int timeout_s;
  int language;
  std::filesystem::path directory;
  platform::StartedProgram* getweb;
};

// Up to `cap` bytes of a file, and whether it holds more; nothing when it cannot be read.
struct FileText {
  std::string text;
  bool over_cap = false;
};
std::optional<FileText> ReadCapped(const std::filesystem::path& path, std::size_t cap) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  constexpr std::size_t kChunk = 16 * 1024;
  FileText result;
  while (file && result.text.size() <= cap) {
    const std::size_t had = result.text.size();
    result.text.resize(had + kChunk);
    file.read(result.text.data() + had, static_cast<std::streamsize>(kChunk));
    result.text.resize(had + static_cast<std::size_t>(file.gcount()));
  }
  if (file.bad()) return std::nullopt;
  result.over_cap = result.text.size() > cap;
  if (result.over_cap) result.text.resize(cap);
  return result;
}

// A tenth of the time-out, in milliseconds.
int PollPauseMs(int timeout_s) {
  const long long ms = static_cast<long long>(timeout_s) * 100;
  if (ms > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

void SetFailureTexts(const Triple& text, int language) {
  worker::g_szMsgBoxText.Set(std::string(texts::Pick(text, language)));
  worker::g_szProgressText.Set(std::string(text.en));
}

void ClearFailureTexts() {
  worker::g_szMsgBoxText.Set({});
  worker::g_szProgressText.Set({});
}

// The log shows the saved line, and getweb, which ends right after writing it, has ended
// with status 0 within `grace_ms` (real milliseconds).
bool ReplySaved(const std::optional<FileText>& log, const std::string& saved_line, platform::StartedProgram* getweb,
                int grace_ms) {
  if (!log || log->text.size() < kMinLogSize || log->text.find(saved_line) == std::string::npos) return false;
  return getweb && getweb->WaitForExit(grace_ms) && getweb->ExitCode() == 0;
}

// How a wait ends without the reply saved: what the tenth poll of a `log` (or none) says.
int WaitFailed(const WaitInputs& in, WaitVariant variant, const std::optional<FileText>& log) {
  if (in.attempt < in.last_attempt) return variant == WaitVariant::kThread ? 1 : 0;
  const bool driver_missing = !log || variant == WaitVariant::kThread;
  SetFailureTexts(driver_missing ? texts::kDriverMissing : kHttpsConnectionFail, in.language);
  return 0;
}

int PollLog(const WaitInputs& in, WaitVariant variant) {
  ClearFailureTexts();
  const std::string saved_line = "`" + in.reply_file + "' saved";
  const std::filesystem::path log_path = in.directory / kGetwebLog;
  const int grace_ms = platform::ScaledMs(PollPauseMs(in.timeout_s));
  for (int poll = 1; poll <= kPolls; ++poll) {
    // Asked before the log is read: once getweb has ended, its log holds all it will write.
    const bool ended = in.getweb && in.getweb->WaitForExit(0);
    const auto log = ReadCapped(log_path, kMaxLogSize);
    if (ReplySaved(log, saved_line, in.getweb, grace_ms)) return 1;
    // A getweb that ended without the reply saved will not save it later.
    if (ended || poll == kPolls) return WaitFailed(in, variant, log);
    platform::GiveTime(in.getweb, PollPauseMs(in.timeout_s));
  }
  return 0;
}

// getweb's log line for a certificate it refused: "ERROR: certificate verification
// failed: ...".
bool LogTellsOfRefusedCertificate(const std::filesystem::path& directory) {
  const auto log = ReadCapped(directory / kGetwebLog, kMaxLogSize);
  return log && log->text.find("certificate verification failed") != std::string::npos;
}

// What every getweb run is given besides its command line: the pin, empty for none.
platform::ExtraEnvironment GetwebEnvironment(const std::string& router_certificate) {
  return {{base::kRouterCertificateVariable, router_certificate}};
}

}  // namespace

void WaitRequest::Clear() {
  reply_file.clear();
  attempt = 0;
  last_attempt = 0;
  timeout_s = 0;
  language = 0;
  result.store(0);
  dialog = nullptr;
  directory.clear();
  getweb.reset();
}

void WaitRequest::SetReplyFile(std::string_view name) { reply_file = name.substr(0, kReplyFileMax); }

std::uint64_t WaitRequest::Begin() {
  const std::lock_guard lock(echo_mutex_);
  result.store(0);
  return ++newest_echo_;
}

void WaitRequest::Publish(std::uint64_t echo, std::int32_t outcome) {
  const std::lock_guard lock(echo_mutex_);
  if (echo == newest_echo_) result.store(outcome);
}

int WaitForGetweb(std::string_view reply_file, int attempt, int last_attempt, int timeout_s,
                  const std::filesystem::path& directory, platform::StartedProgram* getweb) {
  const WaitInputs inputs{std::string(reply_file), attempt, last_attempt, timeout_s, state::g_nLanguage.load(),
                          directory, getweb};
  return PollLog(inputs, WaitVariant::kWorker);
}

int WaitForGetwebThread(WaitRequest* request) {
  if (!request) return 0;
  // The thread's own hold on the run, whatever becomes of the record meanwhile.
  const std::shared_ptr<platform::StartedProgram> getweb = request->getweb;
  const WaitInputs inputs{request->reply_file.substr(0, kReplyFileMax), request->attempt, request->last_attempt,
                          request->timeout_s, request->language, request->directory, getweb.get()};
  const int result = PollLog(inputs, WaitVariant::kThread);
  request->result.store(result);
  return result;
}

std::optional<std::string> ReadReplyFile(const std::filesystem::path& directory, std::string_view reply_file) {
  auto file = ReadCapped(directory / reply_file, kMaxReplySize);
  if (!file || file->over_cap || file->text.size() < kMinReplySize) return std::nullopt;
  return std::move(file->text);
}

WebRequestRunner::WebRequestRunner(platform::Launcher& launcher, std::filesystem::path directory)
    : launcher_(launcher), directory_(std::move(directory)) {}

platform::DescriptorInput GetwebInput(const GetwebCommand& command) {
  return {kGetwebUrlDescriptor, command.url + "\n"};
}

RunResult WebRequestRunner::Run(const GetwebCommand& command, const WaitPlan& plan) {
  RunResult result;
  if (stop_ && stop_->Stopped()) return result;  // given up on: nothing started, nothing to wait for
  const std::shared_ptr<platform::StartedProgram> getweb = StartAndGiveTime(command);
  const int waited =
      WaitForGetweb(command.reply_file, plan.attempt, plan.last_attempt, plan.timeout_s, directory_, getweb.get());
  if (stop_) stop_->Watch(nullptr);
  result.wait_succeeded = waited == 1;
  result.login_refused = !result.wait_succeeded && getweb &&
                         getweb->ExitCode() == static_cast<int>(base::GetwebExit::kAuthentication);
  // A request given up on must not reach the router after the caller has moved on to a
  // retry or a fallback: its getweb ends here.
  if (!result.wait_succeeded && getweb) getweb->Stop(kGivenUpStopMs);
  if (!result.wait_succeeded) result.certificate_refused = LogTellsOfRefusedCertificate(directory_);
  DeleteFile(kGetwebLog);
  if (result.wait_succeeded) result.reply = ReadReplyFile(directory_, command.reply_file);
  return result;
}

std::shared_ptr<platform::StartedProgram> WebRequestRunner::StartAndGiveTime(const GetwebCommand& command) {
  if (stop_ && stop_->Stopped()) return nullptr;
  // A getweb that cannot be started shows as a log that never appears. The pause only
  // gives getweb time to fetch, so it ends when getweb has.
  const std::shared_ptr<platform::StartedProgram> getweb = StartWatched(command);
  if (stop_ && !stop_->Watch(getweb)) return getweb;  // stopped meanwhile: it has been ended
  platform::GiveTime(getweb.get(), kStartPauseMs);
  return getweb;
}

void WebRequestRunner::StartUnwaited(const GetwebCommand& command) {
  // Watched only because that start hands the URL over; nobody waits for the run.
  StartWatched(command);
  DeleteFile(kGetwebLog);
}

std::unique_ptr<platform::StartedProgram> WebRequestRunner::StartWatched(const GetwebCommand& command) {
  return launcher_.StartWatched(command.text, directory_, GetwebEnvironment(router_certificate_),
                                GetwebInput(command));
}

bool WebRequestRunner::DeleteFile(std::string_view name) const {
  std::error_code error;
  return std::filesystem::remove(directory_ / name, error);
}

}  // namespace vexakey::router
