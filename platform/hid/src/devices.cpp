#include <atomic>

#include "platform/hid.h"
#include "sim_hid_devices.h"

namespace platform::hid {

namespace {

std::atomic<HidDevices*> g_replacement{nullptr};

HidDevices& Simulated() {
  static SimHidDevices devices;
  return devices;
}

}  // namespace

HidDevices& Devices() {
  HidDevices* replacement = g_replacement.load();
  return replacement != nullptr ? *replacement : Simulated();
}

HidDevices* SetDevicesForTesting(HidDevices* devices) { return g_replacement.exchange(devices); }

}  // namespace platform::hid
