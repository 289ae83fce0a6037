#include "vexakey/tunnel/tunnel_guard.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "vexakey/tunnel/strongswan_setup.h"

namespace vexakey::tunnel {

std::filesystem::path GuardBesideThisProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path() / kGuardProgramName;
}

std::string GuardCommand(const std::filesystem::path& program, long client) {
  return "\"" + program.string() + "\" " + std::string(kGuardSwitch) + " " + std::to_string(client);
}

bool StartTunnelGuard(IpsecHost& host) {
  if (host.tunnel_guard.empty() || !IsCommandLineSafe(host.tunnel_guard.string())) return false;
  return host.launcher.Start(GuardCommand(host.tunnel_guard, static_cast<long>(::getpid())), host.working_dir);
}

}  // namespace vexakey::tunnel
