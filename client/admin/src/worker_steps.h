// Steps both administrator workers take.
#pragma once

#include <optional>

#include "vexakey/admin/admin_workers.h"
#include "vexakey/provision/provision_message.h"

namespace vexakey::admin {

// A message box with the message in the current language.
void Tell(AdminWorkerDialog& dialog, const provision::Message& message);

// The network check: no adapter, or the first adapter without an address, told with
// `disconnected` (the two workers word it differently).
std::optional<provision::Message> NetworkRefusal(const AdminWorkerParts& parts,
                                                 const texts::Triple& disconnected);

// Reads the serial of the key in session.reader into the session; false after telling
// why it could not.
bool SerialRead(AdminWorkerDialog& dialog, AdminSession& session);

// How getweb reaches the router; what the wait for it tells goes to a message box.
provision::RouterLink LinkFor(AdminWorkerDialog& dialog, const AdminWorkerParts& parts);

}  // namespace vexakey::admin
