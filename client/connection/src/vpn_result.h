// OnVpnResult: the dialog's handling of the connect worker's outcome. Success, when the
// connect installed a policy, shows the connection up; failure removes the policy and,
// when the connect had installed one, tries the next local address or WAN address in a
// new run, or reports the failure; a connect the user cancelled does neither.
#pragma once

#include <filesystem>
#include <functional>

#include "vexakey/connection/connection_window.h"

namespace vexakey::connection {

// `connected` is 1 or 0; `directory` is where "SetIPSec.exe" may have been left;
// `start_connect` starts a connect run with the values as they stand; `cancelled` when
// the user cancelled the connect (its run then ends saying so itself).
void OnVpnResult(int connected, ConnectionWindow& window, const std::filesystem::path& directory,
                 const std::function<void()>& start_connect, bool cancelled);

}  // namespace vexakey::connection
