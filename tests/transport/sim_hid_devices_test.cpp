// The HID devices of simulated tokens as a host meets them: enumerated by interface
// class in slot order, opened by path, and driven by device control.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>

#include "sim/sim_hid_devices.h"
#include "sim_tokens.h"
#include "vectors.h"
#include "vexakey/platform/hid.h"
#include "vexakey/tokensim/image_file.h"

namespace {

using namespace vexakey::platform::hid;
using Bytes = std::vector<std::uint8_t>;

// Device paths as the devices are documented to name them.
std::string PathOfSlot(int slot) {
  // In a raw string the backslashes stand for themselves. Slot 3, for example, gives a path with
  // "#slot3#" before the interface class.
  return R"(\\?\vexakey#hid#slot)" + std::to_string(slot) + "#{0821b887-6502-4103-8e32-d1e75d346b3b}";
}

// Reads a two-byte value from the chip. With the status word the reply is four bytes, 00 F9 90 00,
// and the capacity cases in ExchangeErrors depend on that length.
const Bytes kGetMaxCommand = {0x80, 0xCA, 0x00, 0x0B, 0x02};

class HidDevicesTest : public ::testing::Test {
 protected:
  // A token of the given model in the slot; changed as the test says before insertion.
  void Put(int slot, int model, bool answer61xx = false,
           const std::function<void(vexakey::tokensim::TokenImage&)>& change = nullptr) {
    const std::string name = "token" + std::to_string(slot);
    const auto path = sim.Create(name, model, answer61xx);
    if (change) {
      ASSERT_EQ(vexakey::tokensim::ImageFile(path).Update([&](vexakey::tokensim::TokenImage& image) {
        change(image);
        return true;
      }),
                "");
    }
    sim.Insert(name, slot);
  }

  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    EXPECT_EQ(devices.Enumerate(kTokenInterfaceClass, paths), kOk);
    return paths;
  }

  DeviceHandle Open(const std::string& path) {
    DeviceHandle device = kNoDevice;
    EXPECT_EQ(devices.Open(path, device), kOk) << path;
    return device;
  }

  // The reply bytes, or the error number as the test failure message says.
  Bytes Exchange(DeviceHandle device, const Bytes& input, std::size_t capacity = kReplyCapacity) {
    Bytes output;
    EXPECT_EQ(devices.Control(device, kExchangeControlCode, input, capacity, output), kOk);
    return output;
  }

  test_support::SimTokens sim{4};
  HidDevices& devices = vexakey::transport::SimulatedHidDevices();
};

// A host that picks the device by the last digit of the reader name finds the token of
// that reader only while every earlier slot holds a HID token too.
TEST_F(HidDevicesTest, EnumerationListsHidTokensInSlotOrder) {
  Put(0, 4);
  Put(1, 3);
  Put(2, 4, false, [](vexakey::tokensim::TokenImage& image) { image.hid_channel = false; });
  Put(3, 4, true);
  EXPECT_EQ(Paths(), (std::vector<std::string>{PathOfSlot(0), PathOfSlot(3)}));
  // "Reader 1" picks the second path: the token in slot 3, which answers 61xx.
  const std::vector<std::string> paths = Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(Exchange(Open(paths[0]), kGetMaxCommand), (Bytes{0x00, 0xF9, 0x90, 0x00}));
  EXPECT_EQ(Exchange(Open(paths[1]), kGetMaxCommand), (Bytes{0x61, 0x02}));

  std::vector<std::string> others = {"left over"};
  EXPECT_EQ(devices.Enumerate("{4D1E55B2-F16F-11CF-88CB-001111000030}", others), kOk);
  EXPECT_TRUE(others.empty());
  EXPECT_EQ(devices.Enumerate("{0821b887-6502-4103-8e32-d1e75d346b3b}", others), kOk) << "class in lower case";
  EXPECT_EQ(others.size(), 2u);
}

TEST_F(HidDevicesTest, OpenFindsOnlyPathsOfHidTokens) {
  Put(0, 4);
  Put(1, 3);
  Put(2, 4, false, [](vexakey::tokensim::TokenImage& image) { image.hid_channel = false; });
  const std::string missing[] = {PathOfSlot(1), PathOfSlot(2),      PathOfSlot(3), PathOfSlot(9), "",
                                 "slot0",       PathOfSlot(0) + "x"};
  for (const std::string& path : missing) {
    DeviceHandle device = 99;
    EXPECT_EQ(devices.Open(path, device), kErrorFileNotFound) << path;
    EXPECT_EQ(device, kNoDevice) << path;
  }
  std::string upper = PathOfSlot(0);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const DeviceHandle device = Open(upper);
  EXPECT_EQ(devices.Close(device), kOk) << "paths ignore case";
}

// The exchange the library makes for the router's challenge, on both kinds of chip.
TEST_F(HidDevicesTest, ExchangeRunsTheChipWithGetResponseWhenHeldBack) {
  const auto vectors = test_support::LoadDesVectors();
  ASSERT_FALSE(vectors.empty());
  const auto& vector = vectors.front();
  const auto with_des_key = [&](vexakey::tokensim::TokenImage& image) {
    vexakey::tokensim::Directory mf;
    mf.id = vexakey::tokensim::kMasterFileId;
    mf.name = {0x11, 0x22, 0x33, 0x44, 0x55};
    mf.files = {vexakey::tokensim::ElementaryFile{0xFF01, vexakey::tokensim::kFileKeys, 0, 0x0F, 0x0F, Bytes(8960)}};
    image.directories = {mf};
    image.keys = {vexakey::tokensim::KeyRecord{
        0x02, vexakey::tokensim::kKeyDes, {0x00, 0xFF, 0x0F, 0x0F}, test_support::FromHex(vector.key_hex)}};
  };
  Put(0, 4, false, with_des_key);
  Put(1, 4, true, with_des_key);
  const Bytes challenge(vector.challenge_text.begin(), vector.challenge_text.end());
  Bytes command = {0x80, 0xF8, 0x00, 0x02, 0x00, 0x00, static_cast<std::uint8_t>(challenge.size())};
  command.insert(command.end(), challenge.begin(), challenge.end());
  Bytes answer = test_support::FromHex(vector.answer_hex);

  Bytes reply = Exchange(Open(PathOfSlot(0)), command);
  EXPECT_EQ(test_support::ToHex(reply), vector.answer_hex + "9000");

  const DeviceHandle held_back = Open(PathOfSlot(1));
  EXPECT_EQ(Exchange(held_back, command), (Bytes{0x61, static_cast<std::uint8_t>(answer.size())}));
  reply = Exchange(held_back, {0x00, 0xC0, 0x00, 0x00, static_cast<std::uint8_t>(answer.size())}, kGetResponseCapacity);
  EXPECT_EQ(test_support::ToHex(reply), vector.answer_hex + "9000");
}

TEST_F(HidDevicesTest, ExchangeErrors) {
  Put(0, 4);
  const DeviceHandle open = Open(PathOfSlot(0));
  // A second handle to the same device; closing it must leave the first one usable, which the
  // cases with "open" rely on.
  const DeviceHandle closed = Open(PathOfSlot(0));
  ASSERT_EQ(devices.Close(closed), kOk);
  struct Case {
    const char* name;
    DeviceHandle device;
    std::uint32_t code;
    Bytes input;
    std::size_t capacity;
    std::uint32_t error;
  };
  // The status word counts towards the capacity: two data bytes and 90 00 need room for 4, so 3 is
  // one too few and 4 is just enough.
  const Case cases[] = {
      {"closed device", closed, kExchangeControlCode, kGetMaxCommand, kReplyCapacity, kErrorInvalidHandle},
      {"never opened", 12345, kExchangeControlCode, kGetMaxCommand, kReplyCapacity, kErrorInvalidHandle},
      {"other control code", open, 0x220419, kGetMaxCommand, kReplyCapacity, kErrorInvalidFunction},
      {"no command", open, kExchangeControlCode, {}, kReplyCapacity, kErrorInvalidParameter},
      {"reply of 4 bytes, room for 3", open, kExchangeControlCode, kGetMaxCommand, 3, kErrorInsufficientBuffer},
      {"reply of 4 bytes, room for 4", open, kExchangeControlCode, kGetMaxCommand, 4, kOk},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so that an empty output after an error shows it was cleared.
    Bytes output = {0xEE};
    EXPECT_EQ(devices.Control(c.device, c.code, c.input, c.capacity, output), c.error) << c.name;
    EXPECT_EQ(output.size(), c.error == kOk ? 4u : 0u) << c.name;
  }
  EXPECT_EQ(devices.Close(closed), kErrorInvalidHandle);
}

TEST_F(HidDevicesTest, RemovedTokenTakesItsDeviceAway) {
  Put(0, 4);
  const DeviceHandle device = Open(PathOfSlot(0));
  sim.Remove(0);
  Bytes output;
  // A handle whose token is gone gives a different error from a closed one: it is still known, and
  // closing it at the end succeeds.
  EXPECT_EQ(devices.Control(device, kExchangeControlCode, kGetMaxCommand, kReplyCapacity, output),
            kErrorDeviceNotConnected);
  EXPECT_TRUE(Paths().empty());
  // Put back, it is another device: the old handle stays dead, a new open works.
  sim.Insert("token0", 0);
  EXPECT_EQ(devices.Control(device, kExchangeControlCode, kGetMaxCommand, kReplyCapacity, output),
            kErrorDeviceNotConnected);
  EXPECT_EQ(Exchange(Open(PathOfSlot(0)), kGetMaxCommand), (Bytes{0x00, 0xF9, 0x90, 0x00}));
  EXPECT_EQ(devices.Close(device), kOk);
}

TEST_F(HidDevicesTest, DamagedTokenFailsTheExchange) {
  Put(0, 4);
  const DeviceHandle device = Open(PathOfSlot(0));
  // The image is damaged only after the open has succeeded, so the failure comes from the exchange
  // itself. The temporary stream closes at the end of this statement, which puts the bytes in the
  // file before the command is sent.
  std::ofstream(sim.ImagePath("token0"), std::ios::binary | std::ios::trunc) << "not an image";
  Bytes output;
  EXPECT_EQ(devices.Control(device, kExchangeControlCode, kGetMaxCommand, kReplyCapacity, output), kErrorGenFailure);
}

}  // namespace
