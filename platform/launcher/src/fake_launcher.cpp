#include "platform/fake_launcher.h"

namespace platform {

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
  for (const Call& call : Calls()) texts.push_back(call.command_text);
  return texts;
}

void FakeLauncher::ClearCalls() {
  const std::lock_guard lock(mutex_);
  calls_.clear();
}

namespace {

class FakeStartedProgram final : public StartedProgram {
 public:
  FakeStartedProgram(bool exited, int exit_code) : exited_(exited), exit_code_(exit_code) {}
  bool WaitForExit(int) override { return exited_; }
  std::optional<int> ExitCode() override { return exited_ ? std::optional<int>(exit_code_) : std::nullopt; }

 private:
  bool exited_;
  int exit_code_;
};

}  // namespace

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
  return std::make_unique<FakeStartedProgram>(watched_exit_, watched_exit_code_);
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

}  // namespace platform
