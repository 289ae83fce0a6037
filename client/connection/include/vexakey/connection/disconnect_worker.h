// DisconnectWorker: stops the connection on the router with a challenge and response of
// its own, then removes the tunnel policy. When the router does not confirm the stop,
// the connection stays up as far as the client is concerned: the policy stays and the
// caption stays Disconnect.
#pragma once

#include "vexakey/connection/connection_host.h"
#include "vexakey/connection/worker_dialog.h"

namespace vexakey::connection {

// How long a disconnect may take. A client that is ending (a logout, a signal, a pulled
// key) cannot wait half a minute for each answer: it asks once and briefly.
struct DisconnectLimits {
  int stop_tries = 3;
  int stop_timeout_s = 30;
  int stop_response_timeout_s = 45;
  int challenge_tries = 3;
};
inline constexpr DisconnectLimits kDisconnectBeforeEnd{1, 10, 10, 1};

// One whole run, with the router address and port the connect left.
void DisconnectWorker(ConnectionHost& host, WorkerDialog& dialog, const DisconnectLimits& limits = {});

}  // namespace vexakey::connection
