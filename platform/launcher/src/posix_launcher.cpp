#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "child_reaper.h"
#include "descriptor_input.h"
#include "extra_environment.h"
#include "program_lookup.h"
#include "vexakey/platform/command_line.h"
#include "vexakey/platform/launcher.h"

extern char** environ;

namespace vexakey::platform {

namespace {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Signals whose handling a child gets back to the default: the client may ignore
// SIGPIPE or catch SIGCHLD, which would confuse the programs it starts.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2};

// The first descriptor that is not a standard one.
constexpr int kFirstOwnDescriptor = 3;

// Where a program's DescriptorInput comes from in the client, and where the program
// finds it.
struct InputSource {
  int source;
  int target;
};

// Everything posix_spawn needs to start a child hidden, freed in step.
class SpawnSettings {
 public:
  SpawnSettings() {
    actions_ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attributes_ok_ = ::posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnSettings() {
    if (actions_ok_) ::posix_spawn_file_actions_destroy(&actions_);
    if (attributes_ok_) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // Standard input from /dev/null; `output` and `errors` become standard output and
  // error (-1: /dev/null); `input` (when given) becomes its target descriptor; then the
  // working directory, and no other descriptor.
  bool Prepare(int output, int errors, const std::filesystem::path& working_dir, const InputSource* input) {
    if (!actions_ok_ || !attributes_ok_) return false;
    bool ok = ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              Redirect(1, output) && Redirect(2, errors) &&
              (!input || ::posix_spawn_file_actions_adddup2(&actions_, input->source, input->target) == 0) &&
              (working_dir.empty() || ::posix_spawn_file_actions_addchdir_np(&actions_, working_dir.c_str()) == 0) &&
              CloseAllBut(input ? input->target : -1);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int number : kDefaultSignals) sigaddset(&defaults, number);
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    ok = ok && ::posix_spawnattr_setflags(&attributes_, flags) == 0 &&
         ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
         ::posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0;
    return ok;
  }

  // `environment` null: the client's own.
  pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>* environment) {
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = environment ? Pointers(*environment) : std::vector<char*>();
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv.data(),
                      environment ? envp.data() : environ) != 0) {
      return -1;
    }
    return pid;
  }

 private:
  // A null-terminated list of the texts, as exec wants them.
  static std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
  }

  // Closes every descriptor from 3 on, except `kept` (-1: none).
  bool CloseAllBut(int kept) {
    if (kept < kFirstOwnDescriptor) {
      return ::posix_spawn_file_actions_addclosefrom_np(&actions_, kFirstOwnDescriptor) == 0;
    }
    for (int fd = kFirstOwnDescriptor; fd < kept; ++fd) {
      if (::posix_spawn_file_actions_addclose(&actions_, fd) != 0) return false;
    }
    return ::posix_spawn_file_actions_addclosefrom_np(&actions_, kept + 1) == 0;
  }

  bool Redirect(int target, int source) {
    if (source < 0) return ::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_WRONLY, 0) == 0;
    return ::posix_spawn_file_actions_adddup2(&actions_, source, target) == 0;
  }

  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool actions_ok_ = false;
  bool attributes_ok_ = false;
};

// A command ready to start: its plan, the program file, the file its output goes to and
// its environment.
struct PreparedCommand {
  CommandPlan plan;
  std::filesystem::path program;
  std::filesystem::path working_dir;  // absolute, or empty for the current directory
  UniqueFd output_file;
  std::optional<std::vector<std::string>> environment;  // nothing: the client's own
  UniqueFd input_pipe;                                  // -1: no DescriptorInput
  int input_target = -1;
};

// The filled pipe of `input`, numbered apart from its target: a descriptor duplicated
// onto itself would keep its close-on-exec mark with some C libraries.
UniqueFd InputPipe(const DescriptorInput& input) {
  UniqueFd pipe(FilledPipe(input.data));
  if (pipe.get() != input.fd) return pipe;
  return UniqueFd(::fcntl(pipe.get(), F_DUPFD_CLOEXEC, input.fd + 1));
}

UniqueFd OpenOutputFile(const std::filesystem::path& working_dir, const CommandPlan& plan) {
  const std::filesystem::path path = working_dir.empty() ? std::filesystem::path(plan.output_file)
                                                         : working_dir / plan.output_file;
  const int mode = plan.append_output ? O_APPEND : O_TRUNC;
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | mode, 0666));
}

// Nothing when the command cannot start: the output file is made only for a program
// that exists, as nothing at all happens for one that does not.
std::optional<PreparedCommand> Prepare(std::string_view command_text, const std::filesystem::path& working_dir,
                                       const ExtraEnvironment& environment, const DescriptorInput* input = nullptr) {
  std::optional<CommandPlan> plan = PlanCommand(command_text);
  if (!plan || !IsUsableEnvironment(environment) || (input && !IsUsableInput(*input))) return std::nullopt;
  std::optional<std::filesystem::path> program = FindProgram(plan->arguments[0], working_dir);
  if (!program) return std::nullopt;
  PreparedCommand command{std::move(*plan), std::move(*program), {}, {}, std::nullopt, {}, -1};
  if (!environment.empty()) command.environment = ChildEnvironment(environ, environment);
  if (!working_dir.empty()) {
    std::error_code error;
    command.working_dir = std::filesystem::absolute(working_dir, error);
    if (error) return std::nullopt;
  }
  if (!command.plan.output_file.empty()) {
    command.output_file = OpenOutputFile(command.working_dir, command.plan);
    if (command.output_file.get() < 0) return std::nullopt;
  }
  if (input) {
    command.input_pipe = InputPipe(*input);
    command.input_target = input->fd;
    if (command.input_pipe.get() < 0) return std::nullopt;
  }
  return command;
}

// Starts a prepared command; `errors` (and output, unless it goes to a file) go to
// `capture`, or to /dev/null when it is -1. `exit` (when given) is marked when the
// program has ended.
bool SpawnPrepared(const PreparedCommand& command, int capture, std::shared_ptr<ExitSignal> exit = nullptr) {
  const int output = command.output_file.get() >= 0 ? command.output_file.get() : capture;
  const InputSource input{command.input_pipe.get(), command.input_target};
  SpawnSettings settings;
  if (!settings.Prepare(output, capture, command.working_dir, input.source >= 0 ? &input : nullptr)) return false;
  const pid_t pid =
      settings.Spawn(command.program, command.plan.arguments, command.environment ? &*command.environment : nullptr);
  if (pid <= 0) return false;
  ReapInBackground(pid, std::move(exit));
  return true;
}

// Reads until end of file, the limit or the deadline.
void CollectOutput(int fd, const CaptureLimits& limits, CaptureResult* result) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.timeout_ms);
  char chunk[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd poll_fd{fd, POLLIN, 0};
    const int ready = left > 0 ? ::poll(&poll_fd, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      result->timed_out = true;
      return;
    }
    if (ready < 0) return;
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const std::size_t room = limits.max_bytes - result->output.size();
    const auto got = static_cast<std::size_t>(n);
    result->output.append(chunk, got < room ? got : room);
    if (got > room) {
      result->truncated = true;
      return;
    }
  }
}

class WatchedChild final : public StartedProgram {
 public:
  explicit WatchedChild(std::shared_ptr<ExitSignal> exit) : exit_(std::move(exit)) {}
  bool WaitForExit(int timeout_ms) override { return exit_->WaitFor(timeout_ms); }
  std::optional<int> ExitCode() override { return exit_->ExitCode(); }
  bool Stop(int timeout_ms) override {
    if (exit_->Send(SIGTERM) && exit_->WaitFor(timeout_ms)) return true;
    exit_->Send(SIGKILL);
    return exit_->WaitFor(timeout_ms);
  }

 private:
  std::shared_ptr<ExitSignal> exit_;
};

class PosixLauncher final : public Launcher {
 private:
  static std::unique_ptr<StartedProgram> Watch(const std::optional<PreparedCommand>& command) {
    auto exit = std::make_shared<ExitSignal>();
    if (!command || !SpawnPrepared(*command, -1, exit)) return nullptr;
    return std::make_unique<WatchedChild>(std::move(exit));
  }

 protected:
  bool DoStart(std::string_view command_text, const std::filesystem::path& working_dir,
               const ExtraEnvironment& environment) override {
    const std::optional<PreparedCommand> command = Prepare(command_text, working_dir, environment);
    return command && SpawnPrepared(*command, -1);
  }

  std::unique_ptr<StartedProgram> DoStartWatched(std::string_view command_text,
                                                 const std::filesystem::path& working_dir,
                                                 const ExtraEnvironment& environment) override {
    return Watch(Prepare(command_text, working_dir, environment));
  }

  std::unique_ptr<StartedProgram> DoStartWatchedWithInput(std::string_view command_text,
                                                          const std::filesystem::path& working_dir,
                                                          const ExtraEnvironment& environment,
                                                          const DescriptorInput& input) override {
    // The client's end of the pipe closes when the prepared command goes, right after the
    // start: only the program holds it then.
    return Watch(Prepare(command_text, working_dir, environment, &input));
  }

  CaptureResult DoCapture(std::string_view command_text, const CaptureLimits& limits,
                          const std::filesystem::path& working_dir, const ExtraEnvironment& environment) override {
    CaptureResult result;
    const std::optional<PreparedCommand> command = Prepare(command_text, working_dir, environment);
    int ends[2];
    if (!command || ::pipe2(ends, O_CLOEXEC) != 0) return result;
    const UniqueFd read_end(ends[0]);
    UniqueFd write_end(ends[1]);
    result.started = SpawnPrepared(*command, write_end.get());
    // Only the child may hold the write end now, so its exit shows as end of file.
    write_end.Reset();
    if (result.started) CollectOutput(read_end.get(), limits, &result);
    return result;
  }
};

}  // namespace

Launcher& SystemLauncher() {
  static PosixLauncher launcher;
  return launcher;
}

}  // namespace vexakey::platform