#include "vexakey/tunnel/ipsec_policy.h"

#include <optional>

#include "vexakey/tunnel/ipsec_tool.h"

namespace vexakey::tunnel {

std::atomic<bool> g_bIpsecApplied{false};

namespace {

// The dialog's flag is cleared however the call ends.
class EndOfCallAtEnd {
 public:
  explicit EndOfCallAtEnd(IpsecDialogRequests& dialog) : dialog_(dialog) {}
  ~EndOfCallAtEnd() { dialog_.EndOfCall(); }
  EndOfCallAtEnd(const EndOfCallAtEnd&) = delete;
  EndOfCallAtEnd& operator=(const EndOfCallAtEnd&) = delete;

 private:
  IpsecDialogRequests& dialog_;
};

}  // namespace

bool ApplyIpsecPolicy(int mode, std::string_view os_class, TunnelParameters& tunnel, IpsecHost& host) {
  const EndOfCallAtEnd end_of_call(host.dialog);
  if (mode != IPSEC_APPLY && mode != IPSEC_REMOVE) return false;
  std::optional<IpsecValues> values;
  if (mode == IPSEC_APPLY) {
    values = DeriveIpsecValues(tunnel);
    if (!values) return false;
  }
  host.dialog.CloseRunValue(mode);
  const IpsecTool& tool = IpsecToolFor(os_class);
  if (mode == IPSEC_APPLY) {
    tool.Install(*values, tunnel, host);
  } else {
    tool.Remove(host);
  }
  return true;
}

bool TunnelUpOnceApplied(std::string_view os_class) { return IpsecToolFor(os_class).UpOnceInstalled(); }

}  // namespace vexakey::tunnel
