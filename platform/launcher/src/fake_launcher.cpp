#include "platform/fake_launcher.h"

#include <atomic>
#include <memory>
#include <utility>

namespace platform {

void FakeLauncher::AnswerCapture(const std::string& command_text, const std::string& output) {
  const std::lock_guard lock(mutex_);
  captures_[command_text] = output;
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

int FakeLauncher::StoppedPrograms() const { return stops_->load(); }

void FakeLauncher::ClearCalls() {
  const std::lock_guard lock(mutex_);
  calls_.clear();
}

namespace {

class FakeStartedProgram final : public StartedProgram {
 public:
  FakeStartedProgram(bool exited, int exit_code, std::shared_ptr<std::atomic<int>> stops)
      : exited_(exited), exit_code_(exit_code), stops_(std::move(stops)) {}
  bool WaitForExit(int) override { return exited_; }
  std::optional<int> ExitCode() override { return exited_ ? std::optional<int>(exit_code_) : std::nullopt; }
  bool Stop(int) override {
    if (exited_) return true;
    ++*stops_;
    exited_ = true;
    exit_code_ = kStoppedExitCode;
    return true;
  }

 private:
  static constexpr int kStoppedExitCode = 128 + 15;  // ended by SIGTERM
  bool exited_;
  int exit_code_;
  std::shared_ptr<std::atomic<int>> stops_;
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
  return std::make_unique<FakeStartedProgram>(watched_exit_, watched_exit_code_, stops_);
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
  const std::lock_guard lock(mutex_);
  calls_.push_back(Call{Kind::kCapture, std::string(command_text), working_dir, environment});
  CaptureResult result;
  const auto scripted = captures_.find(std::string(command_text));
  if (scripted == captures_.end()) return result;
  result.started = true;
  result.output = scripted->second.substr(0, limits.max_bytes);
  result.truncated = scripted->second.size() > limits.max_bytes;
  return result;
}

}  // namespace platform
