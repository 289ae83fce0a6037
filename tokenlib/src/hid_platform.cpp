// Binding of the library's HID needs to the platform's HID device service.
// (Interim: no HID devices until the platform service is bound.)
#include "hid_access.h"

namespace utapi {

namespace {
constexpr std::uint32_t kNoDevice = 2;  // ERROR_FILE_NOT_FOUND

class NoHid final : public HidAccess {
 public:
  std::uint32_t Enumerate(std::vector<std::string>& paths) override {
    paths.clear();
    return 0;
  }
  std::uint32_t Open(const std::string&, void**) override { return kNoDevice; }
  std::uint32_t Control(void*, std::uint32_t, std::span<const std::uint8_t>, std::uint32_t,
                        std::vector<std::uint8_t>&) override {
    return kNoDevice;
  }
  void Close(void*) override {}
  void* CreateNamedMutex(const std::string&) override { return nullptr; }
  void CloseNamedMutex(void*) override {}
};
}  // namespace

HidAccess& PlatformHidAccess() {
  static NoHid none;
  return none;
}

}  // namespace utapi
