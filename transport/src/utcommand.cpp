// The C ABI of UTCommand. Nothing is thrown across it: every failure is a status.
#include "UTCommand.h"

#include <chrono>
#include <exception>

#include "device_monitor.h"
#include "sim_transport.h"

namespace {
template <typename Fn>
UTC_STATUS Guarded(Fn&& fn) noexcept {
  try {
    return fn();
  } catch (const std::bad_alloc&) {
    return 0x80100006u;  // not enough memory, as PC/SC names it
  } catch (...) {
    return UTC_E_INTERNAL;
  }
}
using utcommand::TheTransport;
}  // namespace

extern "C" {

UTC_STATUS UTC_CALL UTListReaders(char* names, uint32_t* length, uint32_t* /*reserved*/) {
  return Guarded([&] { return TheTransport().ListReaders(names, length); });
}

UTC_STATUS UTC_CALL UTGetDevState(const char* reader, uint32_t* state) {
  return Guarded([&] { return TheTransport().GetDevState(reader, state); });
}

UTC_STATUS UTC_CALL UTSetDevChgFunc(const char* reader, UTC_DEVCHG_CALLBACK arrival, UTC_DEVCHG_CALLBACK removal,
                                    void* user, uint32_t /*reserved*/) {
  return Guarded([&] { return utcommand::TheDeviceMonitor().Register(reader, arrival, removal, user); });
}

UTC_STATUS UTC_CALL UTSetDevChgFuncParam(uint32_t poll_ms, uint32_t, uint32_t, uint32_t) {
  constexpr uint32_t kMaxPollMs = 1000;  // insertion must be noticed within a second
  if (poll_ms > kMaxPollMs) return UTC_E_INVALID_PARAMETER;
  return Guarded([&] {
    if (poll_ms != 0) utcommand::TheDeviceMonitor().SetPollInterval(std::chrono::milliseconds(poll_ms));
    return UTC_OK;
  });
}

UTC_STATUS UTC_CALL UTConnectDev(const char* reader, UTC_HANDLE* handle) {
  return Guarded([&] { return TheTransport().Connect(reader, handle); });
}

UTC_STATUS UTC_CALL UTDisconnectDev(UTC_HANDLE handle) {
  return Guarded([&] { return TheTransport().Disconnect(handle); });
}

UTC_STATUS UTC_CALL UTBeginTransaction(UTC_HANDLE handle) {
  return Guarded([&] { return TheTransport().BeginTransaction(handle); });
}

UTC_STATUS UTC_CALL UTEndTransaction(UTC_HANDLE handle) {
  return Guarded([&] { return TheTransport().EndTransaction(handle); });
}

UTC_STATUS UTC_CALL UTTransmit(UTC_HANDLE handle, const uint8_t* command, uint32_t command_length, uint8_t* response,
                               uint32_t* response_length, uint32_t* status_word) {
  if (!command) return UTC_E_INVALID_PARAMETER;
  return Guarded([&] {
    return TheTransport().Transmit(handle, {command, command_length}, response, response_length, status_word);
  });
}

UTC_STATUS UTC_CALL UTGetATR(UTC_HANDLE handle, uint8_t* atr, uint32_t* length) {
  return Guarded([&] { return TheTransport().GetAtr(handle, atr, length); });
}

UTC_STATUS UTC_CALL UTGetSerialNum(UTC_HANDLE handle, uint8_t* serial) {
  return Guarded([&] { return TheTransport().GetSerial(handle, serial); });
}

UTC_STATUS UTC_CALL UTReset(UTC_HANDLE handle, uint8_t* atr, uint32_t* length) {
  return Guarded([&] { return TheTransport().Reset(handle, atr, length); });
}

}  // extern "C"
