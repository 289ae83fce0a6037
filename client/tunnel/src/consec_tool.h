// Vista and 7: "netsh advfirewall consec" with one dynamic tunnel rule.
#pragma once

#include "vexakey/tunnel/ipsec_tool.h"

namespace vexakey::tunnel {

class ConsecTool final : public IpsecTool {
 public:
  // netsh wants the tunnel endpoint as an address: a router address given as a name is
  // resolved first and, when that works, replaced in `tunnel` too.
  void Install(const IpsecValues& values, TunnelParameters& tunnel, IpsecHost& host) const override;
  void Remove(IpsecHost& host) const override;
  bool UpOnceInstalled() const override { return false; }
};

}  // namespace vexakey::tunnel
