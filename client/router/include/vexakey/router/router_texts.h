// Messages of the router dialogue, one triple each. The localized text goes to a
// message box, the English one to the message list.
#pragma once

#include "vexakey/texts/language.h"

namespace vexakey::router {

using vexakey::texts::Triple;

// A wait for getweb ended on the last try with a log that never showed the reply saved.
extern const Triple kHttpsConnectionFail;
// A reply was missing, malformed or refused the request.
extern const Triple kAccountDataFail;
// The router refused the protocol version offered, and there is none left to offer.
extern const Triple kHttpsVersionFail;
// The router did not confirm the stop of the connection.
extern const Triple kStopVpnFailed;

// A wait for getweb ended on the last try without any log: the "driver or file" message
// of start-up (texts::kDriverMissing) is the one shown then.

}  // namespace vexakey::router
