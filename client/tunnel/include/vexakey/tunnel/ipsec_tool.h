// The IPsec policy tool of an OS class: what installing and removing the tunnel policy
// means there. One table chooses the tool by the OS class text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vexakey/tunnel/ipsec_policy.h"

namespace vexakey::tunnel {

class IpsecTool {
 public:
  virtual ~IpsecTool() = default;
  // Installs the policy; sets g_bIpsecApplied. May replace tunnel.router_address.
  virtual void Install(const IpsecValues& values, TunnelParameters& tunnel, IpsecHost& host) const = 0;
  // Removes it and has the dialog stop the echo timers.
  virtual void Remove(IpsecHost& host) const = 0;
  // Whether the tunnel stands once Install has returned, so that traffic may go through
  // it at once; false for a tool that only starts commands the system acts on later.
  virtual bool UpOnceInstalled() const = 0;
};

// The tool for "2000", "xp", "vista", "linux" or "other"; any other text gets that of "other".
const IpsecTool& IpsecToolFor(std::string_view os_class);

// Starts each command in turn, each followed by the 200 ms pause, which ends as soon as
// the command's program has ended. The texts are wiped afterwards: they may hold the key.
void RunIpsecCommands(std::vector<std::string> commands, IpsecHost& host);

}  // namespace vexakey::tunnel
