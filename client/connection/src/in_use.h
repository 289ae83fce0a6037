// The values in use that every request of a connection carries, and the steps the
// connect and the disconnect share.
#pragma once

#include <optional>
#include <string>

#include "vexakey/connection/connection_host.h"
#include "vexakey/connection/worker_dialog.h"
#include "vexakey/router/router_requests.h"

namespace vexakey::connection {

// The router login of the key's profile.
router::RouterAccount AccountInUse();
// The router address and port being tried.
router::WanEndpoint WanInUse();
// The key as the router knows it: the version, the group and the serial.
router::KeyIdentity KeyInUse();
// The router certificate of the key's profile, which every request to that router is
// pinned to (WebRequestRunner::PinRouterCertificate); empty for a profile without one
// and in soft-key mode, whose typed-in router comes with no certificate.
std::string RouterCertificateInUse();

// The answer to g_szChallenge (empty in soft-key mode, else the token's, asked of the
// dialog) and the response request of `kind` (kResponse or kStopResponse) that carries
// it from the local address in use; nothing when a value refuses to go into the URL.
std::optional<router::GetwebCommand> AnswerChallenge(WorkerDialog& dialog, router::WebRequest kind);

// A reply that can be examined: read, long enough, and holding "status=".
bool HasStatus(const std::optional<std::string>& reply);

// Windows forgets its ARP entries ("arp -d", then up to 500 ms for it) so a router that
// changed its hardware is found afresh. Linux checks its neighbour entries itself, and
// nothing is run there.
void FlushArpCache(ConnectionHost& host);

}  // namespace vexakey::connection
