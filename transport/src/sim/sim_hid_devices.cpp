#include "sim_hid_devices.h"

#include <algorithm>
#include <cctype>

namespace vexakey::transport {

using namespace vexakey::platform::hid;

namespace {

bool SameText(std::string_view a, std::string_view b) {  // device paths and classes ignore case
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The token in the slot when it is a model-4 token offering the HID channel.
std::optional<Insertion> HidToken(const SimDirectory& dir, int slot) {
  auto insertion = dir.Inserted(slot);
  if (!insertion) return std::nullopt;
  tokensim::ImageFile file(insertion->image);
  std::string error;
  const tokensim::TokenImage* image = file.Current(error);
  if (image == nullptr || image->model != 4 || !image->hid_channel) return std::nullopt;
  return insertion;
}

std::vector<std::uint8_t> ReplyBytes(const tokensim::Response& response) {
  std::vector<std::uint8_t> reply = response.data;
  reply.push_back(static_cast<std::uint8_t>(response.sw >> 8));
  reply.push_back(static_cast<std::uint8_t>(response.sw));
  return reply;
}

}  // namespace

std::string SimDevicePath(int slot) {
  std::string lower_class(kTokenInterfaceClass);
  std::transform(lower_class.begin(), lower_class.end(), lower_class.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return R"(\\?\vexakey#hid#slot)" + std::to_string(slot) + "#" + lower_class;
}

std::uint32_t SimHidDevices::Enumerate(std::string_view interface_class, std::vector<std::string>& paths) {
  paths.clear();
  if (!SameText(interface_class, kTokenInterfaceClass)) return kOk;
  const auto dir = SimDirectory::FromEnvironment();
  for (int slot = 0; slot < dir.slot_count(); ++slot) {
    if (HidToken(dir, slot)) paths.push_back(SimDevicePath(slot));
  }
  return kOk;
}

std::uint32_t SimHidDevices::Open(const std::string& path, DeviceHandle& device) {
  device = kNoDevice;
  const auto dir = SimDirectory::FromEnvironment();
  for (int slot = 0; slot < dir.slot_count(); ++slot) {
    if (!SameText(path, SimDevicePath(slot))) continue;
    auto insertion = HidToken(dir, slot);
    if (!insertion) return kErrorFileNotFound;
    std::lock_guard lock(mutex_);
    device = next_handle_++;
    open_.emplace(device, std::make_unique<OpenDevice>(slot, std::move(*insertion)));
    return kOk;
  }
  return kErrorFileNotFound;
}

std::uint32_t SimHidDevices::Exchange(OpenDevice& device, std::span<const std::uint8_t> input,
                                      tokensim::Response& response) {
  const auto now = SimDirectory::FromEnvironment().Inserted(device.slot);
  if (!now || !(*now == device.insertion)) return kErrorDeviceNotConnected;
  const std::string error = device.image.Update([&](tokensim::TokenImage& image) {
    tokensim::ChipResult result = tokensim::ProcessHidCommand(image, device.session, input);
    response = std::move(result.response);
    return result.image_changed;
  });
  return error.empty() ? kOk : kErrorGenFailure;
}

std::uint32_t SimHidDevices::Control(DeviceHandle device, std::uint32_t code, std::span<const std::uint8_t> input,
                                     std::size_t output_capacity, std::vector<std::uint8_t>& output) {
  output.clear();
  std::lock_guard lock(mutex_);
  const auto it = open_.find(device);
  if (it == open_.end()) return kErrorInvalidHandle;
  if (code != kExchangeControlCode) return kErrorInvalidFunction;
  if (input.empty()) return kErrorInvalidParameter;
  tokensim::Response response;
  if (const std::uint32_t status = Exchange(*it->second, input, response); status != kOk) return status;
  std::vector<std::uint8_t> reply = ReplyBytes(response);
  if (reply.size() > output_capacity) return kErrorInsufficientBuffer;
  output = std::move(reply);
  return kOk;
}

std::uint32_t SimHidDevices::Close(DeviceHandle device) {
  std::lock_guard lock(mutex_);
  return open_.erase(device) == 1 ? kOk : kErrorInvalidHandle;
}

SimHidDevices& SimulatedHidDevices() {
  static SimHidDevices devices;
  return devices;
}

}  // namespace vexakey::transport