// The command runner the tools share.
#include "client/state/program_state.h"
#include "ipsec_tool.h"
#include "platform/clock.h"

namespace vexakey::host {

namespace {

constexpr int kAfterCommandMs = 200;

}  // namespace

void RunIpsecCommands(std::vector<std::string> commands, IpsecHost& host) {
  for (std::string& command : commands) {
    const std::unique_ptr<platform::StartedProgram> program = host.launcher.StartWatched(command, host.working_dir);
    platform::PauseUntil(kAfterCommandMs, [&program](int remaining_ms) {
      return program && program->WaitForExit(remaining_ms);
    });
    client::WipeText(command);
  }
}

}  // namespace vexakey::host
