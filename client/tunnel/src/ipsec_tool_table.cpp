// The tool of each OS class.
#include <array>

#include "consec_tool.h"
#include "set_ipsec_tool.h"
#include "vexakey/tunnel/ipsec_tool.h"
#include "vexakey/tunnel/ipsec_tool_resource.h"
#include "vexakey/tunnel/swanctl_tool.h"

namespace vexakey::tunnel {

namespace {

// "other": there is no policy tool; an installation still counts as applied, and a
// removal still stops the echo timers.
class NoIpsecTool final : public IpsecTool {
 public:
  void Install(const IpsecValues&, TunnelParameters&, IpsecHost&) const override { g_bIpsecApplied = true; }
  void Remove(IpsecHost& host) const override { host.dialog.StopTimers(); }
  bool UpOnceInstalled() const override { return true; }  // there is no tunnel to wait for
};

struct ToolEntry {
  std::string_view os_class;
  const IpsecTool* tool;
};

const SetIpsecTool kWindows2000Tool(kToolResource2000, kToolResource2000Number);
const SetIpsecTool kWindowsXpTool(kToolResourceXp, kToolResourceXpNumber);
const ConsecTool kVistaTool{};
const SwanctlTool kLinuxTool{};
const NoIpsecTool kNoTool{};

const std::array kTools = {
    ToolEntry{"2000", &kWindows2000Tool},
    ToolEntry{"xp", &kWindowsXpTool},
    ToolEntry{"vista", &kVistaTool},
    ToolEntry{"linux", &kLinuxTool},
    ToolEntry{"other", &kNoTool},
};

}  // namespace

const IpsecTool& IpsecToolFor(std::string_view os_class) {
  for (const ToolEntry& entry : kTools) {
    if (entry.os_class == os_class) return *entry.tool;
  }
  return kNoTool;
}

}  // namespace vexakey::tunnel
