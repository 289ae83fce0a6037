#include "hid_channel.h"

#include <algorithm>
#include <cstring>

#include "connection_table.h"
#include "hid_devices.h"
#include "response_pending.h"

namespace vexakey::tokenlib {

namespace {

constexpr std::uint32_t kControlCode = 0x220418;  // device type 0x22, function 0x106, buffered
constexpr std::uint32_t kReplyCapacity = 1920;
constexpr std::uint32_t kGetResponseCapacity = 255;
constexpr std::size_t kPathListSize = 1024;
constexpr std::size_t kMaxInterfaces = 127;
constexpr std::size_t kMaxPath = 512;
constexpr const char* kMutexPrefix = "RvUsbMutex";
constexpr int kDeviceNumber = 0;

// Collects the device paths as the list of NUL-terminated strings that fits the
// 1024-byte buffer, and picks the one the reader name's last digit names.
UT_STATUS DevicePathFor(platform::hid::HidDevices& hid, const char* reader, std::string& path) {
  std::vector<std::string> paths;
  if (std::uint32_t error = hid.Enumerate(platform::hid::kTokenInterfaceClass, paths); error != 0) return error;
  std::size_t used = 0;
  const std::size_t count = std::min(paths.size(), kMaxInterfaces);
  for (std::size_t i = 0; i < count; ++i) {
    used += paths[i].size() + 1;
    if (used > kPathListSize) return ERROR_MORE_DATA;
  }
  const std::size_t length = std::strlen(reader);
  const char last = length ? reader[length - 1] : '\0';
  const std::size_t index = last == '0' ? 0 : last == '1' ? 1 : count;
  if (index >= count || paths[index].size() >= kMaxPath) return UT_ERR_DEVICE_RESPONSE;
  path = paths[index];
  return UT_OK;
}

// The result of one exchange: 9000 gives the data before it; 61xx fetches the data
// with GET RESPONSE (once: a device that keeps answering 61xx is refused); anything
// else is the token's refusal.
UT_STATUS BlockResult(platform::hid::HidDevices& hid, platform::hid::DeviceHandle device,
                      std::vector<std::uint8_t>& reply, std::size_t length, bool may_fetch = true) {
  if (reply.size() < 2) return UT_ERR_DEVICE_RESPONSE;
  const auto sw = static_cast<std::uint16_t>((reply[reply.size() - 2] << 8) | reply[reply.size() - 1]);
  if (const PendingAnswer pending = ReadPending(sw); pending.fetch && may_fetch) {
    const std::uint8_t get_response[] = {0x00, 0xC0, 0x00, 0x00, pending.le};
    if (std::uint32_t error = hid.Control(device, kControlCode, get_response, kGetResponseCapacity, reply);
        error != 0) {
      return error;
    }
    return BlockResult(hid, device, reply, length, false);
  }
  if (sw != 0x9000) return UT_ERR_HID_STATUS_WORD_BASE + sw;
  reply.resize(reply.size() - 2);
  // Fewer bytes than sent would leave stale data in the caller's output.
  return reply.size() >= length ? UT_OK : UT_ERR_DEVICE_RESPONSE;
}

UT_STATUS RunBlocks(platform::hid::HidDevices& hid, platform::hid::DeviceHandle device, const std::uint8_t (&header)[4],
                    HidLengthField length_field, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  std::vector<std::uint8_t> command, reply;
  for (std::size_t done = 0; done < in.size(); done += kHidBlock) {
    const std::size_t length = std::min(kHidBlock, in.size() - done);
    command.assign(std::begin(header), std::end(header));
    command.insert(command.end(), length_field == HidLengthField::kFiveBytes ? 3 : 1, 0x00);
    command.push_back(static_cast<std::uint8_t>(length >> 8));
    command.push_back(static_cast<std::uint8_t>(length));
    command.insert(command.end(), in.begin() + static_cast<std::ptrdiff_t>(done),
                   in.begin() + static_cast<std::ptrdiff_t>(done + length));
    if (std::uint32_t error = hid.Control(device, kControlCode, command, kReplyCapacity, reply);
        error != 0) {
      return error;
    }
    if (UT_STATUS status = BlockResult(hid, device, reply, length); status != UT_OK) return status;
    std::memcpy(out.data() + done, reply.data(), length);
  }
  return UT_OK;
}

}  // namespace

UT_STATUS RunHidBlocks(UT_HANDLE handle, const std::uint8_t (&header)[4], HidLengthField length_field,
                       std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  platform::hid::HidDevices& hid = TokenHidDevices();
  // Created and closed around each call; the library never waits on it.
  platform::hid::MutexHandle mutex = 0;
  bool existed = false;
  const bool have_mutex = hid.CreateNamedMutex(kMutexPrefix + std::to_string(kDeviceNumber), mutex, existed) == 0;
  UT_STATUS status = UT_OK;
  char reader[kReaderNameSize];
  std::string path;
  platform::hid::DeviceHandle device = platform::hid::kNoDevice;
  if ((status = TheConnectionTable().NameOf(handle, reader)) == UT_OK &&
      (status = DevicePathFor(hid, reader, path)) == UT_OK && (status = hid.Open(path, device)) == UT_OK) {
    status = RunBlocks(hid, device, header, length_field, in, out);
    hid.Close(device);
  }
  if (have_mutex) hid.CloseNamedMutex(mutex);
  return status;
}

}  // namespace vexakey::tokenlib