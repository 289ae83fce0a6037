#include "left_over_removal.h"

#include "vexakey/platform/launcher.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/tunnel/ipsec_policy.h"

namespace vexakey::ipseclose {

namespace {

// The removal's requests to the dialog: only the Run value matters here.
class CleanUpRequests final : public tunnel::IpsecDialogRequests {
 public:
  void CloseRunValue(int mode) override {
    if (mode != tunnel::IPSEC_REMOVE) return;
    startup::WriteRunValue(startup::kCloseValue, "");
    emptied = true;
  }
  void StopTimers() override {}
  void EndOfCall() override {}

  bool emptied = false;
};

}  // namespace

bool RemoveLeftOverPolicy(std::string_view os_class, const std::filesystem::path& working_dir, bool client_gone) {
  CleanUpRequests requests;
  tunnel::IpsecHost host{.launcher = platform::SystemLauncher(), .working_dir = working_dir,
                                .dialog = requests};
  host.client_gone = client_gone;
  tunnel::TunnelParameters none;
  const bool removed = tunnel::ApplyIpsecPolicy(tunnel::IPSEC_REMOVE, os_class, none, host);
  if (!requests.emptied) startup::WriteRunValue(startup::kCloseValue, "");
  return removed;
}

}  // namespace vexakey::ipseclose