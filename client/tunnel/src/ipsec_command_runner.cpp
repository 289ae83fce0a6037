// The command runner the tools share.
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/ipsec_tool.h"

namespace vexakey::tunnel {

namespace {

constexpr int kAfterCommandMs = 200;

}  // namespace

void RunIpsecCommands(std::vector<std::string> commands, IpsecHost& host) {
  for (std::string& command : commands) {
    platform::StartAndGiveTime(host.launcher, command, host.working_dir, kAfterCommandMs);
    state::WipeText(command);
  }
}

}  // namespace vexakey::tunnel
