// What a back end of the transport does: the simulated readers, the readers of pcscd,
// or scripted answers. The C functions of UTCommand check the caller's arguments, fill
// the caller's buffers and write the trace (with its masking), so every back end is
// seen the same way; a back end only talks to its readers.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "UTCommand.h"

namespace vexakey::transport {

using Bytes = std::vector<std::uint8_t>;
using Serial = std::array<std::uint8_t, 8>;

struct DeviceCallbacks {
  UTC_DEVCHG_CALLBACK arrival = nullptr;
  UTC_DEVCHG_CALLBACK removal = nullptr;
  void* user = nullptr;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The readers, in the order they are listed.
  virtual UTC_STATUS ListReaders(std::vector<std::string>& readers) = 0;
  // UTC_STATE_PRESENT or UTC_STATE_EMPTY.
  virtual UTC_STATUS GetDevState(const std::string& reader, std::uint32_t& state) = 0;
  // Replaces the reader's pair (both callbacks null removes it). The callbacks run on
  // the back end's own thread; once a removal returns, they are not running any more.
  virtual UTC_STATUS WatchReader(const std::string& reader, const DeviceCallbacks& callbacks) = 0;
  // How often to look where a change cannot be waited for.
  virtual void SetPollInterval(std::chrono::milliseconds interval) = 0;

  virtual UTC_STATUS Connect(const std::string& reader, UTC_HANDLE& handle) = 0;
  virtual UTC_STATUS Disconnect(UTC_HANDLE handle) = 0;
  // The caller has the token to itself until the matching end; they nest.
  virtual UTC_STATUS BeginTransaction(UTC_HANDLE handle) = 0;
  virtual UTC_STATUS EndTransaction(UTC_HANDLE handle) = 0;
  // The token's answer split into data and status word; 61xx comes back as it is.
  virtual UTC_STATUS Transmit(UTC_HANDLE handle, std::span<const std::uint8_t> command, Bytes& data,
                              std::uint16_t& sw) = 0;
  virtual UTC_STATUS GetAtr(UTC_HANDLE handle, Bytes& atr) = 0;
  virtual UTC_STATUS GetSerial(UTC_HANDLE handle, Serial& serial) = 0;
  // The token loses its security state and selections.
  virtual UTC_STATUS Reset(UTC_HANDLE handle) = 0;
};

// The back end of this call: the chosen one in the shared library (backend_choice.cpp),
// the replay in the replay library.
Backend& TheBackend();

}  // namespace vexakey::transport