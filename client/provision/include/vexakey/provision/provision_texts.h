// Messages of provisioning that no other room has, one triple each.
#pragma once

#include "vexakey/texts/language.h"

namespace vexakey::provision {

using vexakey::texts::Triple;

// The group list holds no group a key can be provisioned for.
extern const Triple kNoGroupSetting;
// Host name (the key user's account name) empty, or longer than 20 characters.
extern const Triple kInputHostName;
extern const Triple kHostNameTooLong;
// A MAC octet that is not 00 to ff, a WINS byte that is not 0 to 255.
extern const Triple kMacOutOfRange;
extern const Triple kIpOutOfRange;
// The group list worker's own network message ("NIC disconnected !", with its blank).
extern const Triple kWorkerNicDisconnected;
// The question after a successful export; its first line alone tells the success.
extern const Triple kExportDone;

// Values the router's URLs cannot carry without changing the request: a user name with
// ':' or one of the characters a password may not hold, a host name with a blank, '=',
// a control character or one of those characters.
extern const Triple kRouterUserRefused;
extern const Triple kHostNameRefused;

}  // namespace vexakey::provision
