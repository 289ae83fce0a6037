// The HID devices of the simulated tokens. Slot N of the simulation directory has a
// device while it holds a model-4 token that offers the channel; enumeration lists them
// in slot order, so the N-th path belongs to slot N only when every earlier slot has a
// device too. Each open device is a fresh power-on of the chip's HID side: its own
// session, while the token (its keys and files) is shared with every other channel.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "vexakey/platform/hid.h"
#include "vexakey/tokensim/chip.h"
#include "vexakey/tokensim/image_file.h"
#include "vexakey/transport/sim_dir.h"

namespace vexakey::transport {

class SimHidDevices final : public platform::hid::HidDevices {
 public:
  using DeviceHandle = vexakey::platform::hid::DeviceHandle;

  std::uint32_t Enumerate(std::string_view interface_class, std::vector<std::string>& paths) override;
  std::uint32_t Open(const std::string& path, DeviceHandle& device) override;
  std::uint32_t Control(DeviceHandle device, std::uint32_t code, std::span<const std::uint8_t> input,
                        std::size_t output_capacity, std::vector<std::uint8_t>& output) override;
  std::uint32_t Close(DeviceHandle device) override;

 private:
  struct OpenDevice {
    OpenDevice(int s, Insertion i) : slot(s), insertion(std::move(i)), image(insertion.image) {}
    int slot;
    Insertion insertion;  // a token put back in is another device
    tokensim::ImageFile image;
    tokensim::ChipSession session;
  };

  std::uint32_t Exchange(OpenDevice& device, std::span<const std::uint8_t> input, tokensim::Response& response);

  std::mutex mutex_;
  std::map<DeviceHandle, std::unique_ptr<OpenDevice>> open_;
  DeviceHandle next_handle_ = 1;
};

// The devices of the simulation directory ($VEXAKEY_SIM_DIR, read at each call).
SimHidDevices& SimulatedHidDevices();

// The path of slot N's device: \\?\vexakey#hid#slotN#{class in lower case}.
std::string SimDevicePath(int slot);

}  // namespace vexakey::transport