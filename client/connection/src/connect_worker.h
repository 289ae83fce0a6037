// ConnectWorker: one press of the connect button (or one automatic connect) from the
// account profile to an established tunnel, or to a reported failure. It prepares this
// PC's side (adapter, local addresses, MAC binding, WINS), runs the challenge and
// response with the router, has the token answer the challenge through the dialog,
// installs the tunnel policy with the preshared key it got, and confirms through the
// tunnel that the router sees the connection. A failed step falls back to the next
// local address, the next router WAN address and the other HTTPS port before it gives up.
//
// Runs on a worker thread of its own; everything it shows goes through WorkerDialog.
// The user may cancel it (a GetwebStop stopped from the dialog's thread): it then stops
// at its next step, takes away a tunnel it installed, and ends saying so.
#pragma once

#include "vexakey/connection/connection_host.h"
#include "vexakey/connection/worker_dialog.h"
#include "vexakey/router/getweb_stop.h"

namespace vexakey::connection {

// One whole run. Reads and moves the program-wide connection values (connection_state.h,
// the local address table, the key's profile); the dialog resets them before a connect
// the user starts (ResetRetryState), and the connect-result handler moves them on before
// it starts another run.
void ConnectWorker(ConnectionHost& host, WorkerDialog& dialog);
// The same, cancelled when `cancel` is stopped: no further getweb starts, and the one it
// waits for is ended.
void ConnectWorker(ConnectionHost& host, WorkerDialog& dialog, router::GetwebStop& cancel);

// The message-list line of a cancelled connect.
inline constexpr const char* kConnectCancelledLine = "The VPN connection was cancelled.";

}  // namespace vexakey::connection
