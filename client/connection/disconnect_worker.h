// DisconnectWorker: stops the connection on the router with a challenge and response of
// its own, then removes the tunnel policy. When the router does not confirm the stop,
// the connection stays up as far as the client is concerned: the policy stays and the
// caption stays Disconnect.
#pragma once

#include "connection_host.h"
#include "worker_dialog.h"

namespace vexakey::connection {

// One whole run, with the router address and port the connect left.
void DisconnectWorker(ConnectionHost& host, WorkerDialog& dialog);

}  // namespace vexakey::connection
