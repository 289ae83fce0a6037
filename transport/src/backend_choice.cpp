// The back end of the shared library: the one the environment chooses, at every call,
// so a test can switch between the simulation and pcscd. Its HID devices follow it.
#include "backend.h"
#include "choice/transport_choice.h"
#include "pcsc/pcsc_backend.h"
#include "sim/sim_backend.h"
#include "sim/sim_hid_devices.h"
#include "vexakey/transport/hid_devices.h"

namespace vexakey::transport {

Backend& TheBackend() {
  if (ChosenTransport() == Transport::kSimulated) {
    static SimBackend simulated;
    return simulated;
  }
  static PcscBackend pcsc;
  return pcsc;
}

platform::hid::HidDevices* BackendHidDevices() {
  return ChosenTransport() == Transport::kSimulated ? &SimulatedHidDevices() : nullptr;
}

}  // namespace vexakey::transport