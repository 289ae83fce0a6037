// The HID devices the transport's chosen back end offers beside its readers, for the
// token library's HID channel: a simulated token's HID device belongs to the
// simulation, like its reader. The one C++ entry of UTCommand, beside its C functions.
#pragma once

#include "UTCommand.h"

namespace vexakey::platform::hid {
class HidDevices;
}  // namespace platform::hid
namespace vexakey::transport {

// The simulated tokens' devices when the simulation is the chosen transport; nullptr
// when the back end has none of its own (the system's devices are the ones then).
// Devices offered live as long as the process and are the same at every call.
UTC_API platform::hid::HidDevices* BackendHidDevices();

}  // namespace vexakey::transport