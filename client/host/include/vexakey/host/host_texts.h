// Messages of the host-network steps, one triple each, and where a failure leaves them.
#pragma once

#include "vexakey/texts/language.h"

namespace vexakey::host {

using vexakey::texts::Triple;

// "No available NIC!" is texts::kNoNic.
// The key is bound to MAC addresses and this PC carries none of them.
extern const Triple kMacNotValid;
// Soft-key mode: a local address without an adapter to take the MAC from.
extern const Triple kDetectMacFail;

// A failed host step: the text in the current language into g_szMsgBoxText, the English
// text into g_szProgressText; the connect procedure reports them.
void SetHostFailure(const Triple& text);

}  // namespace vexakey::host
