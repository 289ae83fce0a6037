// The stand-ins of the parts that are not in place yet.
#include "client/app/features/connection_features.h"
#include "client/app/features/tray_features.h"

namespace client {

// The window is left untouched and the caller gets whatever Report returns. The string is the
// part's own name, meant for the log, so keep it equal to the method's name when renaming.
FeatureResult NotYetAvailableConnection::ConnectWorker(ConnectionWindow&) { return Report("ConnectWorker"); }

FeatureResult NotYetAvailableConnection::DisconnectWorker(ConnectionWindow&) { return Report("DisconnectWorker"); }

FeatureResult NotYetAvailableConnection::CancelConnect(ConnectionWindow&) { return Report("CancelConnect"); }

FeatureResult NotYetAvailableConnection::OnVpnResult(ConnectionWindow&, std::intptr_t) {
  return Report("OnVpnResult");
}

FeatureResult NotYetAvailableConnection::OnEchoTimer(ConnectionWindow&, int) { return Report("OnEchoTimer"); }

FeatureResult NotYetAvailableTray::UpdateTrayIcon(int) { return Report("UpdateTrayIcon"); }

FeatureResult NotYetAvailableTray::OnTrayNotify(std::intptr_t, std::intptr_t) { return Report("OnTrayNotify"); }

// The PIN is not passed to Report, which keeps it out of anything logged there.
FeatureResult NotYetAvailableTray::KeepAutoConnectPin(const std::string&) { return Report("KeepAutoConnectPin"); }

FeatureResult NotYetAvailableTray::ForgetAutoConnectPin() { return Report("ForgetAutoConnectPin"); }

// The output string is not written, so callers must look at the result before using it.
FeatureResult NotYetAvailableTray::StoredAutoConnectPin(std::string*) { return Report("StoredAutoConnectPin"); }

}  // namespace client
