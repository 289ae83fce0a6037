// Binding of the library's HID needs to the platform's HID device service.
#include "hid_access.h"
#include "platform/hid.h"
#include "platform/hid_mutex.h"

namespace utapi {

namespace {

// Adapts the HidAccess interface to the platform's device service and mutex functions, looking the
// service up on each call and keeping no state of its own. Device and mutex handles cross the
// interface as void* only by a cast, so callers must hand them back unchanged and never
// dereference them.
class PlatformHid final : public HidAccess {
 public:
  std::uint32_t Enumerate(std::vector<std::string>& paths) override {
    return platform::hid::Devices().Enumerate(platform::hid::kTokenInterfaceClass, paths);
  }
  std::uint32_t Open(const std::string& path, void** device) override {
    platform::hid::DeviceHandle handle = platform::hid::kNoDevice;
    // The handle is passed back even when opening fails, so the returned error, not the pointer,
    // tells whether the device is open.
    const std::uint32_t error = platform::hid::Devices().Open(path, handle);
    *device = reinterpret_cast<void*>(handle);
    return error;
  }
  std::uint32_t Control(void* device, std::uint32_t code, std::span<const std::uint8_t> in, std::uint32_t capacity,
                        std::vector<std::uint8_t>& out) override {
    return platform::hid::Devices().Control(reinterpret_cast<platform::hid::DeviceHandle>(device), code, in, capacity,
                                            out);
  }
  void Close(void* device) override {
    platform::hid::Devices().Close(reinterpret_cast<platform::hid::DeviceHandle>(device));
  }
  void* CreateNamedMutex(const std::string& name) override {
    platform::hid::MutexHandle handle = 0;
    bool existed = false;
    // Any creation error becomes nullptr, and whether the name already existed is dropped.
    if (platform::hid::CreateNamedMutex(name, handle, existed) != 0) return nullptr;
    return reinterpret_cast<void*>(handle);
  }
  void CloseNamedMutex(void* mutex) override {
    platform::hid::CloseNamedMutex(reinterpret_cast<platform::hid::MutexHandle>(mutex));
  }
};

}  // namespace

// The one instance is built on the first call and shared by all callers.
HidAccess& PlatformHidAccess() {
  static PlatformHid hid;
  return hid;
}

}  // namespace utapi
