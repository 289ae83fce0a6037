// The work the dialog hands to other parts of the client, one small interface per part:
// the key jobs, the host network, the connection, the tray and the administrator pages.
// Each operation carries the name the rest of the client knows it by. A part that cannot
// do an operation here answers kNotAvailable, and the dialog says so instead of going on
// as if it had worked; a part plugs in without touching the others.
#pragma once

#include "vexakey/app/features/admin_features.h"
#include "vexakey/app/features/connection_features.h"
#include "vexakey/app/features/feature_result.h"
#include "vexakey/app/features/host_network_features.h"
#include "vexakey/app/features/key_job_features.h"
#include "vexakey/app/features/tray_features.h"

namespace vexakey::app {

// The parts the dialog works with; every pointer must outlive the dialog.
struct DialogFeatures {
  KeyJobFeatures* key_jobs = nullptr;
  HostNetworkFeatures* host_network = nullptr;
  ConnectionFeatures* connection = nullptr;
  TrayFeatures* tray = nullptr;
  AdminFeatures* admin = nullptr;
};

// The parts of the client on this system; `administrator` for the administrator
// edition's key jobs.
class ClientFeatures {
 public:
  explicit ClientFeatures(bool administrator = false);
  DialogFeatures Parts();

 private:
  ClientKeyJobs key_jobs_;
  ClientHostNetwork host_network_;
  ClientConnection connection_;
  ClientTray tray_;
  ClientAdmin admin_;
};

}  // namespace vexakey::app