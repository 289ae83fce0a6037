// The administrator edition's workers on this system.
#include <filesystem>

#include "vexakey/admin/admin_worker_dialog.h"
#include "vexakey/app/features/admin_features.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

admin::AdminWorkerParts SystemParts() {
  return {platform::SystemLauncher(), std::filesystem::current_path(),
          [] { return host::CheckNetwork(platform::SystemAdapterTable()); },
          [] { return key::g_RememberedUserPin.str(); }};
}

using Worker = void (*)(admin::AdminWorkerDialog&, admin::AdminSession&,
                        const admin::AdminWorkerParts&);

FeatureResult Start(QObject* dialog, admin::AdminSession& session, Worker worker) {
  // The parts are taken on the dialog's thread: the work folder is the current one now.
  worker::StartWorker(dialog, [&session, worker, parts = SystemParts()] {
    admin::PostedAdminWorkerDialog posted;
    worker(posted, session, parts);
  });
  return FeatureResult::kSuccess;
}

}  // namespace

FeatureResult ClientAdmin::StartGroupListWorker(QObject* dialog) {
  return Start(dialog, session_, admin::GroupListWorker);
}

FeatureResult ClientAdmin::StartUserConfWorker(QObject* dialog) {
  return Start(dialog, session_, admin::UserConfWorker);
}

}  // namespace vexakey::app