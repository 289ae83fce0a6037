// Messages of the connection, one triple each: the localized text goes to a message box,
// the English one to the message list. The router dialogue's own messages are in
// router_texts.h.
#pragma once

#include "vexakey/texts/language.h"

namespace vexakey::connection {

using vexakey::texts::Triple;

// The profile names no router address that is left to try.
extern const Triple kNoRouterAddress;
// Every address and port failed, or the router's answers ended the connect.
extern const Triple kVpnConnectionFailed;
// The echo through the tunnel failed six times in a row.
extern const Triple kVpnConnectionStopped;

// A failed step: the text in the current language into g_szMsgBoxText, the English text
// into g_szProgressText, for the ending to report.
void SetFailure(const Triple& text);
// Both texts emptied: nothing to report yet.
void ClearFailure();

}  // namespace vexakey::connection
