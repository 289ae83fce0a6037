// The HID devices behind the library's HID channel.
#pragma once

#include "platform/hid.h"

namespace utapi {

// Devices a test put in place; else the simulated tokens' devices when the transport
// runs the simulation; else the system's.
platform::hid::HidDevices& TokenHidDevices();

}  // namespace utapi
