// A launcher for tests of callers: starts nothing, records every command text it is
// given with its working directory, extra environment and descriptor input, and answers
// captures from a script or a handler. A watched program has already exited, with
// status 0, unless a test says it keeps running or ends otherwise; one that keeps running
// ends when stopped, or when the test ends it (EndRunningPrograms). Its handle may be used
// from any thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vexakey/platform/launcher.h"

namespace vexakey::platform {

class FakeLauncher final : public Launcher {
 public:
  enum class Kind { kStart, kStartWatched, kCapture };
  struct Call {
    Kind kind;
    std::string command_text;
    std::filesystem::path working_dir;
    ExtraEnvironment environment = {};
    std::optional<DescriptorInput> input = std::nullopt;  // what the program would read

    bool operator==(const Call&) const = default;
  };
  // Plays the program a Start names (write its files, for example); returns whether it
  // "started". Without one, every Start reports a started program.
  using StartHandler = std::function<bool(const Call& call)>;

  // Plays the program a Capture names: its output, or nothing for a program that does
  // not exist.
  using CaptureHandler = std::function<std::optional<std::string>(const std::string& command_text)>;

  // Capture of exactly `command_text` prints `output`. An unscripted text goes to the
  // capture handler; without one it is treated as a program that does not exist: not
  // started, empty output.
  void AnswerCapture(const std::string& command_text, const std::string& output);
  void OnCapture(CaptureHandler handler);
  void OnStart(StartHandler handler);
  // Whether the handles of later watched starts report an exit (the default) or a
  // program that keeps running; they never block.
  void SetWatchedProgramsExit(bool exit);
  // The exit code the handles of later watched starts report once they have exited
  // (default 0).
  void SetWatchedExitCode(int exit_code);

  // The watched programs that still run end now by themselves, with `exit_code`.
  void EndRunningPrograms(int exit_code);
  // How a watched program ended (the fake's own bookkeeping).
  struct ProgramState;

  // How many watched programs were stopped while they still ran.
  int StoppedPrograms() const;

  std::vector<Call> Calls() const;
  std::vector<std::string> CommandTexts() const;  // of every call, in order
  void ClearCalls();

 protected:
  bool DoStart(std::string_view command_text, const std::filesystem::path& working_dir,
               const ExtraEnvironment& environment) override;
  std::unique_ptr<StartedProgram> DoStartWatched(std::string_view command_text,
                                                 const std::filesystem::path& working_dir,
                                                 const ExtraEnvironment& environment) override;
  CaptureResult DoCapture(std::string_view command_text, const CaptureLimits& limits,
                          const std::filesystem::path& working_dir, const ExtraEnvironment& environment) override;
  std::unique_ptr<StartedProgram> DoStartWatchedWithInput(std::string_view command_text,
                                                          const std::filesystem::path& working_dir,
                                                          const ExtraEnvironment& environment,
                                                          const DescriptorInput& input) override;

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::map<std::string, std::string> captures_;
  StartHandler on_start_;
  CaptureHandler on_capture_;
  bool watched_exit_ = true;
  int watched_exit_code_ = 0;
  std::shared_ptr<std::atomic<int>> stops_ = std::make_shared<std::atomic<int>>(0);
  std::vector<std::weak_ptr<ProgramState>> programs_;  // of every watched start

  bool Play(Call call);
  std::unique_ptr<StartedProgram> PlayWatched(Call call);
};

}  // namespace vexakey::platform