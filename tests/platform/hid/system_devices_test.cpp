// The system's token HID devices on Linux: none yet, and every use of one fails the way
// a missing device does on Windows.
#include <gtest/gtest.h>

#include "vexakey/platform/hid.h"

namespace {

using namespace vexakey::platform::hid;

TEST(SystemHidDevices, NoneAreFoundAndNoneOpen) {
  HidDevices& devices = SystemDevices();
  std::vector<std::string> paths = {"left over"};
  EXPECT_EQ(devices.Enumerate(kTokenInterfaceClass, paths), kOk);
  EXPECT_TRUE(paths.empty());
  DeviceHandle device = 7;
  EXPECT_EQ(devices.Open(R"(\\?\hid#vid_0000#0#{0821b887-6502-4103-8e32-d1e75d346b3b})", device), kErrorFileNotFound);
  EXPECT_EQ(device, kNoDevice);
  std::vector<std::uint8_t> output = {1};
  const std::uint8_t command[] = {0x80, 0xCA, 0x00, 0x0B, 0x02};
  EXPECT_EQ(devices.Control(1, kExchangeControlCode, command, kReplyCapacity, output), kErrorInvalidHandle);
  EXPECT_TRUE(output.empty());
}

}  // namespace
