#include "system_tray.h"
#include "tray_model.h"
#include "vexakey/app/features/tray_features.h"
#include "vexakey/startup/auto_connect_pin.h"
#include "vexakey/state/program_state.h"

namespace vexakey::app {

ClientTray::ClientTray() : tray_(std::make_unique<SystemTray>()) {}

ClientTray::~ClientTray() = default;

// Only the host's address is kept, so the host must outlive the tray's use of it.
void ClientTray::AttachHost(TrayHost& host) { tray_->Attach(host); }

bool ClientTray::TrayExists() { return SystemTray::Exists(); }

FeatureResult ClientTray::UpdateTrayIcon(int operation) {
  tray_->Apply(TrayUpdateFor(operation, state::g_nLanguage));
  return FeatureResult::kSuccess;
}

FeatureResult ClientTray::OnTrayNotify(std::intptr_t w_param, std::intptr_t l_param) {
  tray_->Notify(w_param, l_param);
  return FeatureResult::kSuccess;
}

namespace {

FeatureResult ResultOf(bool done) { return done ? FeatureResult::kSuccess : FeatureResult::kFailure; }

}  // namespace

// Sealed for the current user in the registry.
FeatureResult ClientTray::KeepAutoConnectPin(const std::string& pin) {
  return ResultOf(startup::KeepAutoConnectPin(pin));
}

FeatureResult ClientTray::ForgetAutoConnectPin() { return ResultOf(startup::ForgetAutoConnectPin()); }

FeatureResult ClientTray::StoredAutoConnectPin(std::string* pin) {
  return ResultOf(pin != nullptr && startup::StoredAutoConnectPin(pin));
}

}  // namespace vexakey::app