// The connection of this system.
#include "vexakey/app/features/connection_features.h"
#include "vexakey/connection/connection.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/tunnel/ipsec_dialog_posts.h"
#include "vexakey/tunnel/os_class.h"

namespace vexakey::app {

// Member order matters: connection is initialised from ipsec_requests, so that one has to be
// declared, and thus built, first.
struct ClientConnection::Parts {
  tunnel::PostedIpsecRequests ipsec_requests;
  connection::Connection connection{connection::ConnectionHost{
      .launcher = platform::SystemLauncher(),
      .adapters = platform::SystemAdapterTable(),
      .ipsec_requests = ipsec_requests,
      .directory = {},  // the dialog makes the work folder the current one at login
      .os_version = tunnel::CurrentOsVersion,
      .read_profile = key::ReadKeyProfile,
  }};
};

ClientConnection::ClientConnection() : parts_(std::make_unique<Parts>()) {}

// Defined here because unique_ptr can delete Parts only where the type is complete; in the header
// it is merely declared.
ClientConnection::~ClientConnection() = default;

// Success says only that the request was passed on; how the connection fares is not in this
// result.
FeatureResult ClientConnection::ConnectWorker(ConnectionWindow& window) {
  parts_->connection.Connect(window);
  return FeatureResult::kSuccess;
}

FeatureResult ClientConnection::DisconnectWorker(ConnectionWindow& window) {
  parts_->connection.Disconnect(window);
  return FeatureResult::kSuccess;
}

FeatureResult ClientConnection::CancelConnect(ConnectionWindow&) {
  parts_->connection.CancelConnect();
  return FeatureResult::kSuccess;
}

// Takes the same path as DisconnectWorker but names the reason and hands over `finished`, which is
// moved and so must not be used here afterwards.
FeatureResult ClientConnection::DisconnectBeforeEnd(ConnectionWindow& window, std::function<void()> finished) {
  parts_->connection.Disconnect(window, connection::kDisconnectBeforeEnd, std::move(finished));
  return FeatureResult::kSuccess;
}

FeatureResult ClientConnection::OnVpnResult(ConnectionWindow& window, std::intptr_t connected) {
  // Exactly 1 counts as connected; other values become 0, so 2 or -1 reads as not connected.
  parts_->connection.VpnResult(window, connected == 1 ? 1 : 0);
  return FeatureResult::kSuccess;
}

FeatureResult ClientConnection::OnEchoTimer(ConnectionWindow& window, int timer_id) {
  parts_->connection.EchoTimer(window, timer_id);
  return FeatureResult::kSuccess;
}

void ClientConnection::EchoTimersStopped() { parts_->connection.EchoTimersStopped(); }

}  // namespace vexakey::app
