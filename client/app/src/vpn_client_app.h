// CVPNClientApp: process start up to the main loop. The single-instance lock is taken
// first; the command line may end the start at once or ask for no window; otherwise the
// main dialog is built, initialised and, unless the start is automatic, shown.
#pragma once

#include <span>
#include <string>

#include "vexakey/app/edition.h"
#include "vexakey/app/start_pin.h"

namespace vexakey::app {

enum class StartupPath {
  kSecondInstance,  // another instance holds the lock: end silently, exit code 0
  kExitAtOnce,      // "RegServer" or "UnregServer": nothing to register, no window
  kNoWindow,        // "Embedding" or "Automation": the loop runs without a window
  kDialog,          // an ordinary start
};

// The path a start takes, from the lock's outcome and the program's argv.
StartupPath StartupPathFor(bool another_instance_runs, std::span<char* const> arguments);

class CVPNClientApp {
 public:
  explicit CVPNClientApp(const Edition& edition) : edition_(edition) {}

  // InitInstance and the main loop; returns the process's exit code. `argv` no longer
  // holds the PIN: main took it into `start` before anything else.
  int Run(int argc, char** argv, StartCommand& start);

 private:
  int RunDialog(const std::string& command_line, StartCommand& start);

  Edition edition_;
};

}  // namespace vexakey::app