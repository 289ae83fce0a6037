/*
 * Exports one group account to the key: after the network, PIN and serial checks it fetches the
 * user configuration, builds a profile from it and writes that to the key. The session carries the
 * login and router state in, and the dialog fills in the PIN result and page values during the
 * requests. Each way out enables the group page again.
 */
#include "worker_steps.h"
#include "vexakey/admin/admin_workers.h"
#include "vexakey/platform/clock.h"
#include "vexakey/provision/key_export.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"

namespace vexakey::admin {
namespace {

constexpr int kPinCheckPauseMs = 300;
constexpr int kPageReadPauseMs = 300;

// The fetch and the write; the failure to tell, if any. After a write the operator is
// asked whether another key follows.
std::optional<provision::Message> Export(AdminWorkerDialog& dialog, AdminSession& session,
                                         const AdminWorkerParts& parts) {
  provision::UserConfResult conf = provision::FetchUserConf(LinkFor(dialog, parts), session.login, session.router,
                                                            session.key_serial, session.page);
  // Kept even when the fetch failed, so the next attempt starts from the port and version where
  // this one ended.
  session.router = conf.session;
  if (conf.outcome != provision::Outcome::kDone) return conf.message;
  profile::AccountProfile profile = provision::ProvisionedProfile(session.login, conf.reply, session.page);
  std::string pin = parts.user_pin();
  const provision::KeyWriteResult written =
      provision::WriteProfileToKey(session.reader, profile, conf.reply.access_code, pin);
  // Both secrets are wiped before the outcome is looked at, so a failed write clears them too.
  state::WipeText(pin);
  state::WipeText(profile.password);
  if (written.outcome != provision::Outcome::kDone) return written.message;
  dialog.ProvisionPage(kAskExportAnother);
  return std::nullopt;
}

}  // namespace

void UserConfWorker(AdminWorkerDialog& dialog, AdminSession& session, const AdminWorkerParts& parts) {
  if (const auto refused = NetworkRefusal(parts, texts::kNicDisconnected)) {
    Tell(dialog, *refused);
    dialog.EnableInputs(kGroupPage);
    return;
  }
  dialog.DisableInputs(kGroupPage);
  dialog.ProvisionPage(kVerifyPinAgain);
  platform::Pause(kPinCheckPauseMs);
  // Both checks have told their own failure.
  if (session.pin_failed || !SerialRead(dialog, session)) {
    dialog.EnableInputs(kGroupPage);
    return;
  }
  // Read only after the PIN and serial checks, while the inputs are disabled.
  dialog.ReadFields(kGroupPage);
  platform::Pause(kPageReadPauseMs);
  // Nothing to tell means either success or a failed fetch that brought no message.
  if (const auto failure = Export(dialog, session, parts)) Tell(dialog, *failure);
  dialog.EnableInputs(kGroupPage);
}

}  // namespace vexakey::admin
