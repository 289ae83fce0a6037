#include "worker_steps.h"
#include "vexakey/admin/admin_workers.h"
#include "vexakey/platform/clock.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/provision/provision_texts.h"

namespace vexakey::admin {
namespace {

constexpr int kLoginReadPauseMs = 500;
constexpr int kTrayConnected = 3;

// The steps before the request: the key's serial, the login checks, the network; false
// after telling the first failure.
bool ReadyToFetch(AdminWorkerDialog& dialog, AdminSession& session, const AdminWorkerParts& parts) {
  if (!SerialRead(dialog, session)) return false;
  platform::Pause(kLoginReadPauseMs);
  std::optional<provision::Message> refused = provision::CheckRouterLogin(session.login);
  if (!refused) refused = NetworkRefusal(parts, provision::kWorkerNicDisconnected);
  if (refused) Tell(dialog, *refused);
  return !refused;
}

}  // namespace

void GroupListWorker(AdminWorkerDialog& dialog, AdminSession& session, const AdminWorkerParts& parts) {
  parts.launcher.Start("arp -d");
  dialog.DisableInputs(kLoginPage);
  dialog.ReadFields(kLoginPage);
  if (!ReadyToFetch(dialog, session, parts)) {
    dialog.EnableInputs(kLoginPage);
    return;
  }
  provision::GroupListResult fetched =
      provision::FetchGroupList(LinkFor(dialog, parts), session.login, session.key_serial);
  if (fetched.outcome != provision::Outcome::kDone) {
    if (fetched.message) Tell(dialog, *fetched.message);  // a router that never answered was told already
    dialog.EnableInputs(kLoginPage);
    return;
  }
  // The old list stays until a fetch succeeds.
  session.groups = std::move(fetched.groups);
  session.router = fetched.session;
  dialog.ProvisionPage(kShowGroupPage);
  dialog.ExportCaptions();
  dialog.EnableInputs(kLoginPage);
  dialog.TrayState(kTrayConnected);
}

}  // namespace vexakey::admin
