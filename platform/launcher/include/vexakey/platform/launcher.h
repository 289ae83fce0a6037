// Starts outside programs from command texts, hidden and without waiting for them, or
// runs one and captures what it prints. Command texts follow the Windows rules of
// command_line.h; no shell is ever involved.
//
// Finding the program: a name with a directory part ('/' or '\', the latter read as
// '/') is taken relative to the working directory; a bare name is looked up in the
// working directory first, then in the tools folder (ToolsFolder(): where the client's
// outside programs are, getweb among them, while the working directory is the user's
// work folder; as Windows looks in a program's own folder), then in the absolute
// directories of PATH. Programs here
// carry no ".exe": a name ending in ".exe" (any letter case) is also found without it,
// in each directory in turn, after the name as written. The other way round, as Windows
// does, a name without an extension (no '.' in its last path component) is also found
// as the name plus ".exe", after the name as written: "SetIPSec" finds "SetIPSec.exe".
// Only a regular executable file counts. A program that cannot be found is not started,
// as on Windows.
//
// A started program gets /dev/null as standard input, its own session (no terminal, so
// a Ctrl-C meant for the client does not reach it), default signal handling, and no
// descriptor of the client beyond the three standard ones (and the one that carries its
// DescriptorInput, when it is given one). Every child is waited for
// by a thread of its own that waits for that process only, so none lingers as a zombie
// and no other code's children are reaped behind its back.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexakey::platform {

// Variables a started program finds in its environment besides the client's own, each
// replacing one of the same name there: values meant for that one program (getweb's
// router certificate, for one). Names are not empty and hold no '='; a start with any
// other name starts nothing. The client's own environment is never changed: setenv is
// not safe while other threads may read the environment.
using ExtraEnvironment = std::vector<std::pair<std::string, std::string>>;

// Whether every name of `environment` may be given to a program.
bool IsUsableEnvironment(const ExtraEnvironment& environment);

// Data for a started program that must not stand in its command line or environment,
// where other users of the machine could read it (a URL that carries a password): the
// program finds `data` waiting on its descriptor `fd`, followed by end of file. The data
// goes into a pipe before the program starts and nothing else ever writes there.
struct DescriptorInput {
  int fd = 3;         // kMinInputDescriptor to kMaxInputDescriptor: never a standard one
  std::string data;   // at most kMaxInputBytes, what a pipe holds at the least

  bool operator==(const DescriptorInput&) const = default;
};
inline constexpr int kMinInputDescriptor = 3;
inline constexpr int kMaxInputDescriptor = 255;
inline constexpr std::size_t kMaxInputBytes = 4096;

// Whether `input` can be handed to a program; a start with any other starts nothing.
bool IsUsableInput(const DescriptorInput& input);

struct CaptureLimits {
  std::size_t max_bytes = 64 * 1024;  // output beyond this is not kept
  int timeout_ms = 10000;             // capture ends when this has passed
};

struct CaptureResult {
  bool started = false;    // false: nothing ran, the output is empty
  std::string output;      // standard output and standard error, as they came
  bool truncated = false;  // the program printed more than max_bytes
  bool timed_out = false;  // the time ran out before the program closed its output
};

// A program started by StartWatched, for a caller that may go on once it has ended.
class StartedProgram {
 public:
  virtual ~StartedProgram() = default;
  // True once the program has ended; waits for that at most `timeout_ms` real
  // milliseconds (the caller scales them). 0 only looks.
  virtual bool WaitForExit(int timeout_ms) = 0;
  // How it ended, once it has: its exit status (0 to 255), 128 plus the number of the
  // signal that ended it, or -1 when that could not be learnt. Nothing while it runs.
  // Only looks; WaitForExit waits.
  virtual std::optional<int> ExitCode() = 0;
  // Ends the program if it still runs: SIGTERM first, which lets it tidy up (getweb
  // removes an unfinished reply), SIGKILL when it has not ended within `timeout_ms` real
  // milliseconds. True once it has ended, within twice that time at most.
  virtual bool Stop(int timeout_ms) = 0;
};

class Launcher {
 public:
  virtual ~Launcher() = default;

  // Starts the command and returns at once; true when a program was started. An empty
  // working directory is the current one.
  bool Start(std::string_view command_text, const std::filesystem::path& working_dir = {},
             const ExtraEnvironment& environment = {}) {
    return DoStart(command_text, working_dir, environment);
  }

  // Starts the command as Start does and returns a handle that can tell when it has
  // ended; null when no program was started.
  std::unique_ptr<StartedProgram> StartWatched(std::string_view command_text,
                                               const std::filesystem::path& working_dir = {},
                                               const ExtraEnvironment& environment = {}) {
    return DoStartWatched(command_text, working_dir, environment);
  }

  // StartWatched, with `input` waiting for the program on its descriptor. Null as well
  // when the input cannot be handed over (IsUsableInput).
  std::unique_ptr<StartedProgram> StartWatched(std::string_view command_text, const std::filesystem::path& working_dir,
                                               const ExtraEnvironment& environment, const DescriptorInput& input) {
    return DoStartWatchedWithInput(command_text, working_dir, environment, input);
  }

  // Starts the command with its standard output and standard error on one pipe and
  // collects what arrives until the program closes them, the limit is reached or the
  // time runs out. The program is not waited for and not stopped: it goes on (or ends
  // on its next write into the closed pipe) and is reaped in the background.
  CaptureResult Capture(std::string_view command_text, const CaptureLimits& limits = {},
                        const std::filesystem::path& working_dir = {}, const ExtraEnvironment& environment = {}) {
    return DoCapture(command_text, limits, working_dir, environment);
  }

 protected:
  virtual bool DoStart(std::string_view command_text, const std::filesystem::path& working_dir,
                       const ExtraEnvironment& environment) = 0;
  virtual std::unique_ptr<StartedProgram> DoStartWatched(std::string_view command_text,
                                                         const std::filesystem::path& working_dir,
                                                         const ExtraEnvironment& environment) = 0;
  virtual CaptureResult DoCapture(std::string_view command_text, const CaptureLimits& limits,
                                  const std::filesystem::path& working_dir, const ExtraEnvironment& environment) = 0;
  // A launcher that cannot hand input to a program starts nothing: the program would
  // miss what it was meant to read.
  virtual std::unique_ptr<StartedProgram> DoStartWatchedWithInput(std::string_view, const std::filesystem::path&,
                                                                   const ExtraEnvironment&, const DescriptorInput&) {
    return nullptr;
  }
};

// The launcher that starts real programs.
Launcher& SystemLauncher();

// The folder a bare program name is looked up in after the working directory: the one
// SetToolsFolder named, else "tools" beside the running program (/proc/self/exe); empty
// when neither is known. The client names its base directory's at the login.
std::filesystem::path ToolsFolder();
void SetToolsFolder(const std::filesystem::path& folder);

// Starts the command and gives it time: a pause of `pause_ms` (scaled, see clock.h) that
// ends as soon as the program has ended, never later than its full length. A program
// that could not be started gets the whole pause, as a caller that does not notice a
// failed start would have waited. True when a program was started.
bool StartAndGiveTime(Launcher& launcher, std::string_view command_text, const std::filesystem::path& working_dir,
                      int pause_ms, const ExtraEnvironment& environment = {});

// The pause of StartAndGiveTime for a program already started (null: none was): the
// whole `pause_ms` (scaled), cut short when the program ends.
void GiveTime(StartedProgram* program, int pause_ms);

}  // namespace vexakey::platform