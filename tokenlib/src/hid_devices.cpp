#include "hid_devices.h"

#include "vexakey/transport/hid_devices.h"

namespace vexakey::tokenlib {

namespace {

using vexakey::platform::hid::DeviceHandle;

// The transport's devices under this library's named mutex. The mutex is the host's,
// one table of names in the process whichever devices the channel uses; the transport
// carries the platform's HID code too, and its copy of the table would be a second one.
class TransportDevices final : public platform::hid::HidDevices {
 public:
  explicit TransportDevices(HidDevices& devices) : devices_(devices) {}

  std::uint32_t Enumerate(std::string_view interface_class, std::vector<std::string>& paths) override {
    return devices_.Enumerate(interface_class, paths);
  }
  std::uint32_t Open(const std::string& path, DeviceHandle& device) override { return devices_.Open(path, device); }
  std::uint32_t Control(DeviceHandle device, std::uint32_t code, std::span<const std::uint8_t> input,
                        std::size_t output_capacity, std::vector<std::uint8_t>& output) override {
    return devices_.Control(device, code, input, output_capacity, output);
  }
  std::uint32_t Close(DeviceHandle device) override { return devices_.Close(device); }

 private:
  HidDevices& devices_;
};

}  // namespace

platform::hid::HidDevices& TokenHidDevices() {
  if (platform::hid::HidDevices* installed = platform::hid::InstalledDevices()) return *installed;
  // The transport offers the same devices at every call that offers any.
  if (platform::hid::HidDevices* offered = transport::BackendHidDevices()) {
    static TransportDevices transport(*offered);
    return transport;
  }
  return platform::hid::SystemDevices();
}

bool TokenHidDevicesOffered() {
  std::vector<std::string> paths;
  return TokenHidDevices().Enumerate(platform::hid::kTokenInterfaceClass, paths) != 0 || !paths.empty();
}

}  // namespace vexakey::tokenlib