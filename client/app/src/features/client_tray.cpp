/*
 * Keeps, forgets and reads back the PIN for automatic connection through the startup functions,
 * while the two tray icon calls just report their names.
 */
#include "client/app/features/client_tray.h"

#include "client/startup/auto_connect_pin.h"

namespace client {
namespace {

FeatureResult ResultOf(bool done) { return done ? FeatureResult::kSuccess : FeatureResult::kFailure; }

}  // namespace

FeatureResult ClientTray::UpdateTrayIcon(int) { return Report("UpdateTrayIcon"); }

FeatureResult ClientTray::OnTrayNotify(std::intptr_t, std::intptr_t) { return Report("OnTrayNotify"); }

// Without the client:: prefix the name would find this method, not the free function.
FeatureResult ClientTray::KeepAutoConnectPin(const std::string& pin) { return ResultOf(client::KeepAutoConnectPin(pin)); }

FeatureResult ClientTray::ForgetAutoConnectPin() { return ResultOf(client::ForgetAutoConnectPin()); }

// A null pin gives kFailure without the startup function being called.
FeatureResult ClientTray::StoredAutoConnectPin(std::string* pin) {
  return ResultOf(pin != nullptr && client::StoredAutoConnectPin(pin));
}

}  // namespace client
