// The token's HID channel as the host sees it on Windows: device interfaces found by
// class (SetupAPI), a device opened by its path (CreateFile) and one exchange per
// device control (DeviceIoControl), and the named mutex hosts create around their use
// of a device. Every call returns a Windows error number, 0 for success. This is the one
// seam for the channel: the simulated tokens bring devices of their own (on the
// transport's simulation side) and tests bring scripted ones.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/platform/hid_mutex.h"

namespace vexakey::platform::hid {

// The device interface class of the token's HID device.
inline constexpr std::string_view kTokenInterfaceClass = "{0821B887-6502-4103-8E32-D1E75D346B3B}";
// The exchange: device type 0x22, function 0x106, buffered, any access.
inline constexpr std::uint32_t kExchangeControlCode = 0x220418;
// Output capacities hosts give: a command's reply, and a GET RESPONSE reply.
inline constexpr std::size_t kReplyCapacity = 1920;
inline constexpr std::size_t kGetResponseCapacity = 255;

enum Error : std::uint32_t {
  kOk = 0,
  kErrorInvalidFunction = 1,        // a control code the device does not know
  kErrorFileNotFound = 2,           // no device at that path
  kErrorInvalidHandle = 6,          // not an open device or mutex
  kErrorGenFailure = 31,            // the device failed: its token cannot be read or saved
  kErrorInvalidParameter = 87,      // no command bytes
  kErrorInsufficientBuffer = 122,   // the reply is longer than the output capacity; it is lost
  kErrorDeviceNotConnected = 1167,  // the token was removed (or replaced) after the open
};

using DeviceHandle = std::uintptr_t;
inline constexpr DeviceHandle kNoDevice = 0;

class HidDevices {
 public:
  virtual ~HidDevices() = default;

  // The paths of the present device interfaces of the class, in enumeration order. A
  // class with no devices (or an unknown class) gives an empty list.
  virtual std::uint32_t Enumerate(std::string_view interface_class, std::vector<std::string>& paths) = 0;
  // Opens a device for reading and writing, shared with other openers.
  virtual std::uint32_t Open(const std::string& path, DeviceHandle& device) = 0;
  // Sends input to the device and takes its reply, at most output_capacity bytes.
  virtual std::uint32_t Control(DeviceHandle device, std::uint32_t code, std::span<const std::uint8_t> input,
                                std::size_t output_capacity, std::vector<std::uint8_t>& output) = 0;
  virtual std::uint32_t Close(DeviceHandle device) = 0;

  // The named mutex (hid_mutex.h); by default the process's table of names.
  virtual std::uint32_t CreateNamedMutex(const std::string& name, MutexHandle& handle, bool& existed);
  virtual std::uint32_t CloseNamedMutex(MutexHandle handle);
};

// The devices a test has put in place, or nullptr.
HidDevices* InstalledDevices();
// Puts devices in place (nullptr takes them away again); returns what was there.
HidDevices* SetDevicesForTesting(HidDevices* devices);
// The system's own token HID devices. Linux has no driver for the token's HID channel
// yet, so there are none: enumeration finds nothing and every open fails.
HidDevices& SystemDevices();

}  // namespace platform::hid