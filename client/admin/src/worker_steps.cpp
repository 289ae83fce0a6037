#include "worker_steps.h"

#include "vexakey/provision/key_export.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"

namespace vexakey::admin {

void Tell(AdminWorkerDialog& dialog, const provision::Message& message) {
  dialog.MessageBox(message.In(state::g_nLanguage));
}

std::optional<provision::Message> NetworkRefusal(const AdminWorkerParts& parts,
                                                 const texts::Triple& disconnected) {
  switch (parts.network()) {
    case host::NetworkState::kNoNic:
      return provision::Message::Of(texts::kNoNic);
    case host::NetworkState::kDisconnected:
      return provision::Message::Of(disconnected);
    case host::NetworkState::kReady:
      break;
  }
  return std::nullopt;
}

bool SerialRead(AdminWorkerDialog& dialog, AdminSession& session) {
  const provision::KeySerialResult serial = provision::ReadSerialOfKey(session.reader);
  if (serial.outcome == provision::Outcome::kDone) {
    session.key_serial = serial.serial;
    return true;
  }
  if (serial.message) Tell(dialog, *serial.message);
  return false;
}

provision::RouterLink LinkFor(AdminWorkerDialog& dialog, const AdminWorkerParts& parts) {
  return {parts.launcher, parts.work_folder, [&dialog](const provision::Message& notice) { Tell(dialog, notice); }};
}

}  // namespace vexakey::admin
