// The token's HID device can answer anything: the bulk exports must end with a status
// and stay inside the caller's buffers. Input: a selector byte (export and length),
// then the device's replies, each as [length high][length low][bytes].
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "vexakey/platform/hid.h"
#include "vexakey/tokensim/token_image.h"
#include "vexakey/transport/replay_transport.h"
#include "UTAPI.h"

namespace {

class FuzzedHid final : public vexakey::platform::hid::HidDevices {
 public:
  std::deque<std::vector<std::uint8_t>> replies;
  std::uint32_t Enumerate(std::string_view, std::vector<std::string>& paths) override {
    paths = {"/dev/fuzz-0", "/dev/fuzz-1"};
    return 0;
  }
  std::uint32_t Open(const std::string&, vexakey::platform::hid::DeviceHandle& device) override {
    device = 1;
    return 0;
  }
  std::uint32_t Control(vexakey::platform::hid::DeviceHandle, std::uint32_t, std::span<const std::uint8_t>,
                        std::size_t capacity, std::vector<std::uint8_t>& out) override {
    if (replies.empty()) return 31;
    out = std::move(replies.front());
    replies.pop_front();
    if (out.size() > capacity) out.resize(capacity);  // the device driver never overfills
    return 0;
  }
  std::uint32_t Close(vexakey::platform::hid::DeviceHandle) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzedHid hid;
  for (size_t at = 1; at + 2 <= size;) {
    const size_t length = (size_t{data[at]} << 8) | data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    hid.replies.emplace_back(data + at, data + at + take);
    at += take;
  }
  vexakey::platform::hid::SetDevicesForTesting(&hid);
  // The token says it offers both ciphers (GET DATA 0x0E, asked by the block ciphers
  // first) and the HID channel (GET DATA 0x0B says 249).
  const vexakey::transport::Answer hid_capable{{0x00, 0xF9}, 0x9000}, both_ciphers{{0x03}, 0x9000};
  const bool des = data[0] % 3 == 0;
  vexakey::transport::Load({vexakey::tokensim::AtrForModel(4),
                            {},
                            des ? std::vector<vexakey::transport::Answer>{hid_capable}
                                : std::vector<vexakey::transport::Answer>{both_ciphers, hid_capable},
                            false});
  UT_HANDLE handle = nullptr;
  if (UT_ConnectDev(vexakey::transport::kReaderName, &handle) == UT_OK) {
    const uint32_t lengths[] = {16, 1792, 1808, 3600};
    const uint32_t length = lengths[(data[0] >> 2) % 4];
    std::vector<uint8_t> in(length, 0x5A), out(length);
    uint32_t count = length;
    switch (data[0] % 3) {
      case 0: UT_DESCrypt(handle, 2, 1, in.data(), length, out.data(), &count); break;
      case 1: UT_SSF33EncryptEx(handle, 3, in.data(), length, out.data(), &count); break;
      default: UT_SCB2Decrypt(handle, in.data(), length, out.data(), &count); break;
    }
    UT_DisconnectDev(handle);
  }
  vexakey::platform::hid::SetDevicesForTesting(nullptr);
  return 0;
}
