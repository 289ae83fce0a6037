#include "consec_tool.h"

#include "vexakey/router/router_values.h"
#include "vexakey/tunnel/ipsec_commands.h"

namespace vexakey::tunnel {

void ConsecTool::Install(const IpsecValues& values, TunnelParameters& tunnel, IpsecHost& host) const {
  g_bIpsecApplied = true;
  IpsecValues resolved = values;
  if (host.resolve) {
    // The answer goes into a command line: only a dotted address replaces the name.
    const std::optional<std::string> dotted = host.resolve(tunnel.router_address);
    if (dotted && router::IsDottedIpv4(*dotted)) {
      tunnel.router_address = *dotted;
      resolved.router_address = *dotted;
    }
  }
  RunIpsecCommands(ConsecInstallCommands(kConsecToolText, resolved), host);
}

void ConsecTool::Remove(IpsecHost& host) const {
  RunIpsecCommands(ConsecRemoveCommands(kConsecToolText), host);
  host.dialog.StopTimers();
}

}  // namespace vexakey::tunnel
