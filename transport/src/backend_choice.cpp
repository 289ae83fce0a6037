// The back end of the shared library: the one the environment chooses, at every call,
// so a test can switch between the simulation and pcscd.
#include "backend.h"
#include "pcsc_backend.h"
#include "sim_backend.h"
#include "transport_choice.h"

namespace utcommand {

Backend& TheBackend() {
  if (ChosenTransport() == Transport::kSimulated) {
    static SimBackend simulated;
    return simulated;
  }
  static PcscBackend pcsc;
  return pcsc;
}

}  // namespace utcommand
