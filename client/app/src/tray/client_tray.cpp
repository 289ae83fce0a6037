#include "client/app/features/tray_features.h"
#include "client/app/tray/tray_model.h"
#include "client/state/program_state.h"
#include "system_tray.h"

namespace client {

ClientTray::ClientTray(FeatureLog log) : NotYetAvailable(std::move(log)), tray_(std::make_unique<SystemTray>()) {}

ClientTray::~ClientTray() = default;

void ClientTray::AttachHost(TrayHost& host) { tray_->Attach(host); }

bool ClientTray::TrayExists() { return SystemTray::Exists(); }

FeatureResult ClientTray::UpdateTrayIcon(int operation) {
  tray_->Apply(TrayUpdateFor(operation, g_nLanguage));
  return FeatureResult::kSuccess;
}

FeatureResult ClientTray::OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) {
  tray_->Notify(w_param, l_param);
  return FeatureResult::kSuccess;
}

FeatureResult ClientTray::KeepAutoConnectPin(const std::string&) { return Report("KeepAutoConnectPin"); }

FeatureResult ClientTray::ForgetAutoConnectPin() { return Report("ForgetAutoConnectPin"); }

FeatureResult ClientTray::StoredAutoConnectPin(std::string*) { return Report("StoredAutoConnectPin"); }

}  // namespace client
