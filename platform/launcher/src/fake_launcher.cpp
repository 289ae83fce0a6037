#include "vexakey/platform/fake_launcher.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vexakey::platform {

void FakeLauncher::AnswerCapture(const std::string& command_text, const std::string& output) {
  const std::lock_guard lock(mutex_);
  captures_[command_text] = output;
}

void FakeLauncher::OnCapture(CaptureHandler handler) {
  const std::lock_guard lock(mutex_);
  on_capture_ = std::move(handler);
}

void FakeLauncher::OnStart(StartHandler handler) {
  const std::lock_guard lock(mutex_);
  on_start_ = std::move(handler);
}

std::vector<FakeLauncher::Call> FakeLauncher::Calls() const {
  const std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeLauncher::CommandTexts() const {
  std::vector<std::string> texts;
  // Calls() takes the mutex itself, so this method must not hold it: one thread cannot lock a
  // std::mutex twice.
  for (const Call& call : Calls()) texts.push_back(call.command_text);
  return texts;
}

int FakeLauncher::StoppedPrograms() const { return stops_->load(); }

void FakeLauncher::ClearCalls() {
  const std::lock_guard lock(mutex_);
  calls_.clear();
}

// How a watched program ended, or nothing while it runs; shared by its handle and the
// launcher, which may end it.
struct FakeLauncher::ProgramState {
  std::mutex mutex;
  std::optional<int> exit_code;

  // Ends a running program with `code`; false when it had ended already.
  bool End(int code) {
    const std::lock_guard lock(mutex);
    if (exit_code) return false;
    exit_code = code;
    return true;
  }
  std::optional<int> Ended() {
    const std::lock_guard lock(mutex);
    return exit_code;
  }
};

namespace {

class FakeStartedProgram final : public StartedProgram {
 public:
  FakeStartedProgram(std::shared_ptr<FakeLauncher::ProgramState> state, std::shared_ptr<std::atomic<int>> stops)
      : state_(std::move(state)), stops_(std::move(stops)) {}
  bool WaitForExit(int) override { return state_->Ended().has_value(); }
  std::optional<int> ExitCode() override { return state_->Ended(); }
  bool Stop(int) override {
    if (state_->End(kStoppedExitCode)) ++*stops_;
    return true;
  }

 private:
  static constexpr int kStoppedExitCode = 128 + 15;  // ended by SIGTERM
  std::shared_ptr<FakeLauncher::ProgramState> state_;
  std::shared_ptr<std::atomic<int>> stops_;
};

}  // namespace

void FakeLauncher::EndRunningPrograms(int exit_code) {
  std::vector<std::weak_ptr<ProgramState>> programs;
  {
    const std::lock_guard lock(mutex_);
    programs = programs_;
  }
  for (const std::weak_ptr<ProgramState>& program : programs) {
    if (const std::shared_ptr<ProgramState> state = program.lock()) state->End(exit_code);
  }
}

void FakeLauncher::SetWatchedProgramsExit(bool exit) {
  const std::lock_guard lock(mutex_);
  watched_exit_ = exit;
}

bool FakeLauncher::DoStart(std::string_view command_text, const std::filesystem::path& working_dir,
                           const ExtraEnvironment& environment) {
  return Play({Kind::kStart, std::string(command_text), working_dir, environment});
}

void FakeLauncher::SetWatchedExitCode(int exit_code) {
  const std::lock_guard lock(mutex_);
  watched_exit_code_ = exit_code;
}

std::unique_ptr<StartedProgram> FakeLauncher::DoStartWatched(std::string_view command_text,
                                                             const std::filesystem::path& working_dir,
                                                             const ExtraEnvironment& environment) {
  return PlayWatched({Kind::kStartWatched, std::string(command_text), working_dir, environment});
}

std::unique_ptr<StartedProgram> FakeLauncher::DoStartWatchedWithInput(std::string_view command_text,
                                                                      const std::filesystem::path& working_dir,
                                                                      const ExtraEnvironment& environment,
                                                                      const DescriptorInput& input) {
  return PlayWatched({Kind::kStartWatched, std::string(command_text), working_dir, environment, input});
}

std::unique_ptr<StartedProgram> FakeLauncher::PlayWatched(Call call) {
  if (!Play(std::move(call))) return nullptr;
  const std::lock_guard lock(mutex_);
  auto state = std::make_shared<ProgramState>();
  if (watched_exit_) state->exit_code = watched_exit_code_;
  std::erase_if(programs_, [](const std::weak_ptr<ProgramState>& program) { return program.expired(); });
  programs_.push_back(state);
  return std::make_unique<FakeStartedProgram>(std::move(state), stops_);
}

bool FakeLauncher::Play(Call call) {
  StartHandler handler;
  {
    const std::lock_guard lock(mutex_);
    calls_.push_back(call);
    handler = on_start_;
  }
  // As the real launcher starts nothing.
  if (!IsUsableEnvironment(call.environment) || (call.input && !IsUsableInput(*call.input))) return false;
  // Outside the lock: the handler may well call back into this launcher.
  return handler ? handler(call) : true;
}

CaptureResult FakeLauncher::DoCapture(std::string_view command_text, const CaptureLimits& limits,
                                      const std::filesystem::path& working_dir, const ExtraEnvironment& environment) {
  const std::string text(command_text);
  std::optional<std::string> output;
  CaptureHandler handler;
  {
    const std::lock_guard lock(mutex_);
    calls_.push_back(Call{Kind::kCapture, text, working_dir, environment});
    const auto scripted = captures_.find(text);
    if (scripted != captures_.end()) output = scripted->second;
    handler = on_capture_;
  }
  // Outside the lock, as for starts.
  if (!output && handler) output = handler(text);
  CaptureResult result;
  if (!output) return result;
  result.started = true;
  result.output = output->substr(0, limits.max_bytes);
  result.truncated = output->size() > limits.max_bytes;
  return result;
}

}  // namespace vexakey::platform