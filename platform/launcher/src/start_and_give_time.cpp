#include "vexakey/platform/clock.h"
#include "vexakey/platform/launcher.h"

namespace vexakey::platform {

bool StartAndGiveTime(Launcher& launcher, std::string_view command_text, const std::filesystem::path& working_dir,
                      int pause_ms, const ExtraEnvironment& environment) {
  const std::unique_ptr<StartedProgram> program = launcher.StartWatched(command_text, working_dir, environment);
  GiveTime(program.get(), pause_ms);
  return program != nullptr;
}

void GiveTime(StartedProgram* program, int pause_ms) {
  PauseUntil(pause_ms, [program](int remaining_ms) { return program && program->WaitForExit(remaining_ms); });
}

}  // namespace vexakey::platform