// The C ABI of UTCommand above every back end: argument checks, the caller's buffers
// and the trace. Nothing is thrown across it: every failure is a status.
#include "UTCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <unordered_map>

#include "backend.h"
#include "trace.h"
#include "UTCStatusName.h"

namespace {

using vexakey::transport::Bytes;
using vexakey::transport::TheBackend;
using vexakey::transport::TraceLine;

// Runs the body of an exported function and turns whatever it throws into a status, since an
// exception must not unwind into a C caller. bad_alloc has to be caught before the catch-all to
// keep its own code.
template <typename Fn>
UTC_STATUS Guarded(Fn&& fn) noexcept {
  try {
    return fn();
  } catch (const std::bad_alloc&) {
    return UTC_E_NO_MEMORY;
  } catch (...) {
    return UTC_E_INTERNAL;
  }
}

// What the trace needs to know of each connection.
struct TracedConnection {
  std::string reader;
  bool hide_next_response = false;  // GET RESPONSE after a command whose answer is secret
};

// Per-handle trace data, shared by all threads that call in; mutex_ guards the map, and names
// leave it by value, so no reference outlives the lock.
class TraceState {
 public:
  void Connected(UTC_HANDLE handle, const std::string& reader) {
    std::lock_guard lock(mutex_);
    connections_[handle] = {reader, false};
  }
  std::string Disconnected(UTC_HANDLE handle) {
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(handle);
    // A handle without an entry yields an empty name, and the trace then shows "".
    if (it == connections_.end()) return {};
    // The name is moved out first because erase destroys the entry.
    std::string reader = std::move(it->second.reader);
    connections_.erase(it);
    return reader;
  }
  // Whether this answer is hidden; remembers it for a GET RESPONSE that follows.
  bool HideAnswer(UTC_HANDLE handle, std::span<const std::uint8_t> command) {
    // The size test comes first, so a one-byte command is not read past its end. Only class byte
    // 00 counts as GET RESPONSE here.
    const bool is_get_response = command.size() >= 2 && command[0] == 0x00 && command[1] == 0xC0;
    std::lock_guard lock(mutex_);
    // operator[] adds an entry, with nothing to hide, for a handle not yet known.
    bool& hide_next = connections_[handle].hide_next_response;
    // The flag carries along a chain: a secret command sets it, each 00 C0 after it stays hidden
    // and keeps it set, and the first other command that is not itself secret clears it.
    const bool hide = vexakey::transport::ResponseDataIsSecret(command) || (is_get_response && hide_next);
    hide_next = hide;
    return hide;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<UTC_HANDLE, TracedConnection> connections_;
};

// Built on first use; the language makes that initialisation safe when several threads arrive at
// once.
TraceState& Traced() {
  static TraceState state;
  return state;
}

// "UTC_E_TIMEOUT (0x8010000A)"; a status of pcscd without a name by its number alone.
std::string StatusText(UTC_STATUS status) {
  char text[64];
  if (const char* name = UTC_StatusName(status)) {
    std::snprintf(text, sizeof text, "%s (0x%08X)", name, status);
  } else {
    std::snprintf(text, sizeof text, "0x%08X", status);
  }
  return text;
}

// Copies bytes to a caller's buffer of *length bytes; *length gets the count.
UTC_STATUS HandOut(const Bytes& bytes, std::uint8_t* out, uint32_t* length) {
  // Too small a buffer leaves both out and *length untouched. A null out is fine with *length 0,
  // as then only an empty answer gets past this test.
  if (bytes.size() > *length) return UTC_E_INSUFFICIENT_BUFFER;
  std::copy(bytes.begin(), bytes.end(), out);
  *length = static_cast<uint32_t>(bytes.size());
  return UTC_OK;
}

// Fills names with a list of NUL-terminated names closed by one more NUL. With names null it only
// reports the size needed, so a caller can ask first and allocate after.
UTC_STATUS ListReaders(char* names, uint32_t* length) {
  if (!length) return UTC_E_INVALID_PARAMETER;
  std::vector<std::string> readers;
  if (UTC_STATUS status = TheBackend().ListReaders(readers); status != UTC_OK) return status;
  std::string list;
  // An empty name is skipped too, as its lone NUL would read as the end of the list.
  for (const std::string& reader : readers) {
    // Callers keep a name in 128 bytes; a longer one could not be connected by them.
    if (reader.empty() || reader.size() > UTC_MAX_READER_NAME) continue;
    list += reader;
    list.push_back('\0');
  }
  // Readers "A" and "BC" give A, NUL, B, C, NUL, NUL, so 6 bytes; no readers at all give a single
  // NUL and length 1.
  list.push_back('\0');
  const auto needed = static_cast<uint32_t>(list.size());
  if (names && *length < needed) {
    *length = needed;
    return UTC_E_INSUFFICIENT_BUFFER;
  }
  if (names) std::memcpy(names, list.data(), list.size());
  *length = needed;
  return UTC_OK;
}

UTC_STATUS Connect(const char* reader, UTC_HANDLE* handle) {
  if (!reader || !handle) return UTC_E_INVALID_PARAMETER;
  const std::string quoted = std::string("\"") + reader + "\"";
  if (UTC_STATUS status = TheBackend().Connect(reader, *handle); status != UTC_OK) {
    TraceLine("# connect " + quoted + " failed: " + StatusText(status));
    return status;
  }
  // Recorded only after the back end has set *handle. This replaces an entry left under the same
  // value, so a new connection starts with nothing to hide.
  Traced().Connected(*handle, reader);
  TraceLine("# connect " + quoted);
  return UTC_OK;
}

UTC_STATUS Disconnect(UTC_HANDLE handle) {
  // A failed disconnect returns before the trace entry is dropped, so the masking state of the
  // handle is kept.
  if (UTC_STATUS status = TheBackend().Disconnect(handle); status != UTC_OK) return status;
  TraceLine("# disconnect \"" + Traced().Disconnected(handle) + "\"");
  return UTC_OK;
}

UTC_STATUS Transmit(UTC_HANDLE handle, std::span<const std::uint8_t> command, std::uint8_t* response,
                    uint32_t* response_length, uint32_t* status_word) {
  // A null response is accepted only with a length of 0, for a caller that expects nothing but the
  // status word.
  if (command.empty() || !response_length || !status_word || (!response && *response_length > 0)) {
    return UTC_E_INVALID_PARAMETER;
  }
  // Asked once per exchange, so the command line and its answer line are both attempted or both
  // skipped.
  const bool tracing = vexakey::transport::Tracing();
  if (tracing) TraceLine(vexakey::transport::FormatCommandLine(command));
  Bytes data;
  std::uint16_t sw = 0;
  if (UTC_STATUS status = TheBackend().Transmit(handle, command, data, sw); status != UTC_OK) {
    if (tracing) TraceLine("# transmit failed: " + StatusText(status));
    return status;
  }
  // The masking state follows every answer, traced or not, so a trace begun between a
  // command and its GET RESPONSE still hides what it must.
  const bool hide = Traced().HideAnswer(handle, command);
  if (tracing) TraceLine(vexakey::transport::FormatResponseLine(data, sw, hide));
  // The answer is traced before this copy, so one too long for the caller still shows there;
  // *status_word is written only when the data fitted.
  if (UTC_STATUS status = HandOut(data, response, response_length); status != UTC_OK) return status;
  *status_word = sw;
  return UTC_OK;
}

UTC_STATUS GetAtr(UTC_HANDLE handle, std::uint8_t* atr, uint32_t* length) {
  if (!atr || !length) return UTC_E_INVALID_PARAMETER;
  Bytes bytes;
  if (UTC_STATUS status = TheBackend().GetAtr(handle, bytes); status != UTC_OK) return status;
  return HandOut(bytes, atr, length);
}

UTC_STATUS GetSerial(UTC_HANDLE handle, std::uint8_t* serial) {
  if (!serial) return UTC_E_INVALID_PARAMETER;
  // There is no length argument: the caller's buffer must hold a whole Serial.
  vexakey::transport::Serial bytes{};
  if (UTC_STATUS status = TheBackend().GetSerial(handle, bytes); status != UTC_OK) return status;
  std::copy(bytes.begin(), bytes.end(), serial);
  return UTC_OK;
}

UTC_STATUS Reset(UTC_HANDLE handle, std::uint8_t* atr, uint32_t* length) {
  // Checked before the back end is called, so a bad argument does not reset the token.
  if (!atr || !length) return UTC_E_INVALID_PARAMETER;
  if (UTC_STATUS status = TheBackend().Reset(handle); status != UTC_OK) return status;
  TraceLine("# reset");
  // An error from here means the ATR could not be handed out; the reset itself has already
  // happened.
  return GetAtr(handle, atr, length);
}

// Passes status through unchanged; a failure leaves no line in the trace.
UTC_STATUS NoteOnSuccess(UTC_STATUS status, const char* what) {
  if (status == UTC_OK) TraceLine(std::string("# ") + what);
  return status;
}

}  // namespace

extern "C" {

UTC_STATUS UTC_CALL UTListReaders(char* names, uint32_t* length, uint32_t* /*reserved*/) {
  return Guarded([&] { return ListReaders(names, length); });
}

UTC_STATUS UTC_CALL UTGetDevState(const char* reader, uint32_t* state) {
  // Tested ahead of the lambda, which dereferences state.
  if (!reader || !state) return UTC_E_INVALID_PARAMETER;
  return Guarded([&] { return TheBackend().GetDevState(reader, *state); });
}

UTC_STATUS UTC_CALL UTSetDevChgFunc(const char* reader, UTC_DEVCHG_CALLBACK arrival, UTC_DEVCHG_CALLBACK removal,
                                    void* user, uint32_t /*reserved*/) {
  if (!reader) return UTC_E_INVALID_PARAMETER;
  return Guarded([&] { return TheBackend().WatchReader(reader, {arrival, removal, user}); });
}

UTC_STATUS UTC_CALL UTSetDevChgFuncParam(uint32_t poll_ms, uint32_t, uint32_t, uint32_t) {
  constexpr uint32_t kMaxPollMs = 1000;  // insertion must be noticed within a second
  // 1000 is still accepted, 1001 is refused.
  if (poll_ms > kMaxPollMs) return UTC_E_INVALID_PARAMETER;
  return Guarded([&] {
    // 0 succeeds and leaves the current interval as it is.
    if (poll_ms != 0) TheBackend().SetPollInterval(std::chrono::milliseconds(poll_ms));
    return UTC_OK;
  });
}

UTC_STATUS UTC_CALL UTConnectDev(const char* reader, UTC_HANDLE* handle) {
  return Guarded([&] { return Connect(reader, handle); });
}

UTC_STATUS UTC_CALL UTDisconnectDev(UTC_HANDLE handle) {
  return Guarded([&] { return Disconnect(handle); });
}

UTC_STATUS UTC_CALL UTBeginTransaction(UTC_HANDLE handle) {
  return Guarded([&] { return NoteOnSuccess(TheBackend().BeginTransaction(handle), "begin transaction"); });
}

UTC_STATUS UTC_CALL UTEndTransaction(UTC_HANDLE handle) {
  return Guarded([&] { return NoteOnSuccess(TheBackend().EndTransaction(handle), "end transaction"); });
}

UTC_STATUS UTC_CALL UTTransmit(UTC_HANDLE handle, const uint8_t* command, uint32_t command_length, uint8_t* response,
                               uint32_t* response_length, uint32_t* status_word) {
  // Only null is refused here; a length of 0 makes an empty span, which Transmit rejects.
  if (!command) return UTC_E_INVALID_PARAMETER;
  return Guarded([&] { return Transmit(handle, {command, command_length}, response, response_length, status_word); });
}

UTC_STATUS UTC_CALL UTGetATR(UTC_HANDLE handle, uint8_t* atr, uint32_t* length) {
  return Guarded([&] { return GetAtr(handle, atr, length); });
}

UTC_STATUS UTC_CALL UTGetSerialNum(UTC_HANDLE handle, uint8_t* serial) {
  return Guarded([&] { return GetSerial(handle, serial); });
}

UTC_STATUS UTC_CALL UTReset(UTC_HANDLE handle, uint8_t* atr, uint32_t* length) {
  return Guarded([&] { return Reset(handle, atr, length); });
}

}  // extern "C"
