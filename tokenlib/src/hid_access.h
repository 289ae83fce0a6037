// What the library uses of the operating system's HID device service: enumeration of
// the token's device interfaces, open, the device control exchange, and the named
// mutex. One implementation goes to the platform's HID stand-in; tests put in their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace utapi {

class HidAccess {
 public:
  virtual ~HidAccess() = default;
  // Device paths of the present interfaces of the token's class, in enumeration
  // order. Returns 0 or a Windows error code.
  virtual std::uint32_t Enumerate(std::vector<std::string>& paths) = 0;
  virtual std::uint32_t Open(const std::string& path, void** device) = 0;
  // Returns 0 or a Windows error code; out gets at most capacity bytes.
  virtual std::uint32_t Control(void* device, std::uint32_t code, std::span<const std::uint8_t> in,
                                std::uint32_t capacity, std::vector<std::uint8_t>& out) = 0;
  virtual void Close(void* device) = 0;
  virtual void* CreateNamedMutex(const std::string& name) = 0;
  virtual void CloseNamedMutex(void* mutex) = 0;
};

HidAccess& TheHidAccess();
// Tests only: replaces the service (nullptr restores the platform's).
void SetHidAccessForTesting(HidAccess* access);

}  // namespace utapi
