#include "hid_devices.h"

#include "sim_hid_devices.h"
#include "transport_choice.h"

namespace utapi {

platform::hid::HidDevices& TokenHidDevices() {
  if (platform::hid::HidDevices* installed = platform::hid::InstalledDevices()) return *installed;
  // A simulated token's HID device belongs to the simulation, like its reader.
  if (utcommand::ChosenTransport() == utcommand::Transport::kSimulated) return utcommand::SimulatedHidDevices();
  return platform::hid::SystemDevices();
}

bool TokenHidDevicesOffered() {
  std::vector<std::string> paths;
  return TokenHidDevices().Enumerate(platform::hid::kTokenInterfaceClass, paths) != 0 || !paths.empty();
}

}  // namespace utapi
