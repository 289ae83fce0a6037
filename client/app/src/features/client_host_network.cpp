// The host network of this system: the network check and the policy removal.
#include "feature_outcome.h"
#include "vexakey/app/features/host_network_features.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/ipsec_dialog_posts.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"

namespace vexakey::app {

ClientHostNetwork::ClientHostNetwork(platform::AdapterTable* adapters)
    : adapters_(adapters ? *adapters : platform::SystemAdapterTable()) {}

AdapterState ClientHostNetwork::GetAdapterList() {
  switch (host::CheckNetwork(adapters_)) {
    case host::NetworkState::kReady:
      return AdapterState::kPresent;
    case host::NetworkState::kNoNic:
      return AdapterState::kNoNic;
    case host::NetworkState::kDisconnected:
      break;
  }
  return AdapterState::kDisconnected;
}

FeatureResult ClientHostNetwork::ApplyIpsecPolicy(int mode, worker::WorkerRequestHandler& dialog) {
  // Only a removal comes from the dialog; an installation needs the router's values.
  tunnel::DialogThreadIpsecRequests requests(dialog);
  tunnel::IpsecHost host{.launcher = platform::SystemLauncher(), .working_dir = {}, .dialog = requests};
  tunnel::TunnelParameters none;
  return ResultOf(tunnel::ApplyIpsecPolicy(mode, tunnel::g_szOsClass, none, host));
}

}  // namespace vexakey::app