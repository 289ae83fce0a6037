// The HID devices behind the library's HID channel.
#pragma once

#include "vexakey/platform/hid.h"

namespace vexakey::tokenlib {

// Devices a test put in place; else the devices the transport's back end offers (the
// simulated tokens' when it runs the simulation); else the system's.
platform::hid::HidDevices& TokenHidDevices();

// Whether those devices include any of the token's HID class. A failed enumeration
// counts as offered, so the HID channel reports the failure rather than hiding it.
bool TokenHidDevicesOffered();

}  // namespace vexakey::tokenlib