// The administrator edition's workers on this system.
#include <filesystem>

#include "vexakey/admin/admin_worker_dialog.h"
#include "vexakey/app/features/admin_features.h"
#include "vexakey/key/key_state.h"
#include "platform/adapters.h"
#include "platform/launcher.h"
#include "vexakey/worker/worker_protocol.h"

namespace client {
namespace {

vexakey::admin::AdminWorkerParts SystemParts() {
  return {platform::SystemLauncher(), std::filesystem::current_path(),
          [] { return vexakey::host::CheckNetwork(platform::SystemAdapterTable()); },
          [] { return vexakey::g_RememberedUserPin.str(); }};
}

using Worker = void (*)(vexakey::admin::AdminWorkerDialog&, vexakey::admin::AdminSession&,
                        const vexakey::admin::AdminWorkerParts&);

FeatureResult Start(QObject* dialog, vexakey::admin::AdminSession& session, Worker worker) {
  // The parts are taken on the dialog's thread: the work folder is the current one now.
  vexakey::StartWorker(dialog, [&session, worker, parts = SystemParts()] {
    vexakey::admin::PostedAdminWorkerDialog posted;
    worker(posted, session, parts);
  });
  return FeatureResult::kSuccess;
}

}  // namespace

FeatureResult ClientAdmin::StartGroupListWorker(QObject* dialog) {
  return Start(dialog, session_, vexakey::admin::GroupListWorker);
}

FeatureResult ClientAdmin::StartUserConfWorker(QObject* dialog) {
  return Start(dialog, session_, vexakey::admin::UserConfWorker);
}

}  // namespace client
