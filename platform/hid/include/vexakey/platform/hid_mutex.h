// The named mutex that brackets a host's use of a HID device (CreateMutex, CloseHandle).
// Hosts create or open it, never wait on it, and close it again, so it orders nothing.
// A table of names within the process gives the same results: the first create makes
// the mutex, later ones open it and are told it existed, the last close removes it.
#pragma once

#include <cstdint>
#include <string>

namespace vexakey::platform::hid {

using MutexHandle = std::uintptr_t;

// "RvUsbMutex" followed by the device number.
std::string DeviceMutexName(int device_number);

// Never owned by the caller. Returns 0 and a handle; existed tells whether the name was
// already taken. An empty name makes a mutex of its own each time.
std::uint32_t CreateNamedMutex(const std::string& name, MutexHandle& handle, bool& existed);
// 6 for a handle that is not open.
std::uint32_t CloseNamedMutex(MutexHandle handle);

}  // namespace platform::hid