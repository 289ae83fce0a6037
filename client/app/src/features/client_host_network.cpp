// The host network of this system: the network check and the policy removal.
#include "vexakey/host/adapter_list.h"
#include "vexakey/app/features/host_network_features.h"
#include "vexakey/state/program_state.h"
#include "feature_outcome.h"
#include "vexakey/tunnel/ipsec_dialog_posts.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "platform/adapters.h"
#include "platform/launcher.h"

namespace client {

ClientHostNetwork::ClientHostNetwork(platform::AdapterTable* adapters)
    : adapters_(adapters ? *adapters : platform::SystemAdapterTable()) {}

AdapterState ClientHostNetwork::GetAdapterList() {
  switch (vexakey::host::CheckNetwork(adapters_)) {
    case vexakey::host::NetworkState::kReady:
      return AdapterState::kPresent;
    case vexakey::host::NetworkState::kNoNic:
      return AdapterState::kNoNic;
    case vexakey::host::NetworkState::kDisconnected:
      break;
  }
  return AdapterState::kDisconnected;
}

FeatureResult ClientHostNetwork::ApplyIpsecPolicy(int mode, vexakey::WorkerRequestHandler& dialog) {
  // Only a removal comes from the dialog; an installation needs the router's values.
  vexakey::tunnel::DialogThreadIpsecRequests requests(dialog);
  vexakey::tunnel::IpsecHost host{.launcher = platform::SystemLauncher(), .working_dir = {}, .dialog = requests};
  vexakey::tunnel::TunnelParameters none;
  return ResultOf(vexakey::tunnel::ApplyIpsecPolicy(mode, g_szOsClass, none, host));
}

}  // namespace client
