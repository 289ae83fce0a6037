#include "transport_choice.h"

#include <cstdlib>
#include <string_view>

namespace vexakey::transport {

Transport ChosenTransport() {
  const char* chosen = std::getenv("VEXAKEY_TRANSPORT");
  const std::string_view name = chosen ? chosen : "";
  if (name == "sim") return Transport::kSimulated;
  if (name == "pcsc") return Transport::kPcsc;
  // Naming a simulation directory is choosing the simulation.
  const char* sim_dir = std::getenv("VEXAKEY_SIM_DIR");
  return sim_dir && *sim_dir ? Transport::kSimulated : Transport::kPcsc;
}

}  // namespace vexakey::transport