#include <atomic>

#include "vexakey/platform/hid.h"

namespace vexakey::platform::hid {

namespace {

// Not owned; whoever installs devices must keep them alive while they are in place.
std::atomic<HidDevices*> g_installed{nullptr};

class NoTokenDevices final : public HidDevices {
 public:
  std::uint32_t Enumerate(std::string_view, std::vector<std::string>& paths) override {
    paths.clear();
    return kOk;
  }
  std::uint32_t Open(const std::string&, DeviceHandle& device) override {
    device = kNoDevice;
    return kErrorFileNotFound;
  }
  std::uint32_t Control(DeviceHandle, std::uint32_t, std::span<const std::uint8_t>, std::size_t,
                        std::vector<std::uint8_t>& output) override {
    output.clear();
    return kErrorInvalidHandle;
  }
  std::uint32_t Close(DeviceHandle) override { return kErrorInvalidHandle; }
};

}  // namespace

std::uint32_t HidDevices::CreateNamedMutex(const std::string& name, MutexHandle& handle, bool& existed) {
  // The hid:: qualifier is needed: the bare name would find this member and recurse without end.
  return hid::CreateNamedMutex(name, handle, existed);
}

std::uint32_t HidDevices::CloseNamedMutex(MutexHandle handle) { return hid::CloseNamedMutex(handle); }

HidDevices* InstalledDevices() { return g_installed.load(); }

// Swaps in one atomic step; passing the returned pointer back later restores the earlier devices.
HidDevices* SetDevicesForTesting(HidDevices* devices) { return g_installed.exchange(devices); }

HidDevices& SystemDevices() {
  static NoTokenDevices devices;
  return devices;
}

}  // namespace platform::hid