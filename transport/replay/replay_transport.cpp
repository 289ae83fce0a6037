#include "replay_transport.h"

#include <algorithm>
#include <cstring>

#include "UTCommand.h"

namespace replay {

namespace {

struct State {
  Script script;
  std::size_t next = 0;
  std::vector<Bytes> commands;
  // Load leaves this count alone, so handles stay distinct across scripts.
  int connections = 0;
};

State& TheState() {
  static State state;
  return state;
}

// Any non-null value will do: there is one token and the handle only has to be unique.
UTC_HANDLE HandleFor(int connection) {
  return reinterpret_cast<UTC_HANDLE>(static_cast<std::uintptr_t>(0x1000 + connection));
}

// The pointer goes into the loaded script and holds until the next Load. With two answers, the
// third call gets the second one again if repeat_last is set, and null otherwise.
const Answer* NextAnswer() {
  State& state = TheState();
  if (state.next < state.script.answers.size()) return &state.script.answers[state.next++];
  if (state.script.repeat_last && !state.script.answers.empty()) return &state.script.answers.back();
  return nullptr;
}

}  // namespace

void Load(Script script) {
  State& state = TheState();
  state.script = std::move(script);
  state.next = 0;
  state.commands.clear();
}

const std::vector<Bytes>& Commands() { return TheState().commands; }

std::optional<Script> ParseScript(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return std::nullopt;
  Script script;
  const std::size_t atr_length = bytes[0];
  // The 2 counts the length byte and the flags byte: an ATR of 3 bytes needs 5 in all, with the
  // flags at index 4.
  if (bytes.size() < 2 + atr_length) return std::nullopt;
  script.atr.assign(bytes.begin() + 1, bytes.begin() + 1 + static_cast<std::ptrdiff_t>(atr_length));
  script.repeat_last = (bytes[1 + atr_length] & 1) != 0;
  auto rest = bytes.subspan(2 + atr_length);
  while (!rest.empty()) {
    const std::size_t length = rest[0];
    // The length byte and two status bytes come on top of the data: 02 AA BB 90 00 is a whole
    // answer with sw 0x9000. One cut short rejects the whole script.
    if (rest.size() < 1 + length + 2) return std::nullopt;
    Answer answer;
    answer.data.assign(rest.begin() + 1, rest.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    answer.sw = static_cast<std::uint16_t>((rest[1 + length] << 8) | rest[2 + length]);
    script.answers.push_back(std::move(answer));
    rest = rest.subspan(1 + length + 2);
  }
  return script;
}

}  // namespace replay

using replay::TheState;

extern "C" {

UTC_STATUS UTListReaders(char* names, uint32_t* length, uint32_t*) {
  const std::size_t needed = std::strlen(replay::kReaderName) + 2;
  if (!length) return UTC_E_INVALID_PARAMETER;
  if (names && *length >= needed) {
    std::memcpy(names, replay::kReaderName, needed - 1);
    names[needed - 1] = '\0';
  }
  *length = static_cast<uint32_t>(needed);
  return UTC_OK;
}

UTC_STATUS UTGetDevState(const char*, uint32_t* state) {
  *state = UTC_STATE_PRESENT;
  return UTC_OK;
}

UTC_STATUS UTSetDevChgFunc(const char*, UTC_DEVCHG_CALLBACK, UTC_DEVCHG_CALLBACK, void*, uint32_t) { return UTC_OK; }
UTC_STATUS UTSetDevChgFuncParam(uint32_t, uint32_t, uint32_t, uint32_t) { return UTC_OK; }

UTC_STATUS UTConnectDev(const char* reader, UTC_HANDLE* handle) {
  if (!reader || !handle) return UTC_E_INVALID_PARAMETER;
  *handle = replay::HandleFor(++TheState().connections);
  return UTC_OK;
}

UTC_STATUS UTDisconnectDev(UTC_HANDLE) { return UTC_OK; }
UTC_STATUS UTBeginTransaction(UTC_HANDLE) { return UTC_OK; }
UTC_STATUS UTEndTransaction(UTC_HANDLE) { return UTC_OK; }

UTC_STATUS UTTransmit(UTC_HANDLE, const uint8_t* command, uint32_t command_length, uint8_t* response,
                      uint32_t* response_length, uint32_t* status_word) {
  TheState().commands.emplace_back(command, command + command_length);
  const replay::Answer* answer = replay::NextAnswer();
  if (!answer) return UTC_W_REMOVED_CARD;
  // Like a real transport: too much data for the buffer is an error, not an overrun.
  if (answer->data.size() > *response_length) return UTC_E_INSUFFICIENT_BUFFER;
  std::copy(answer->data.begin(), answer->data.end(), response);
  *response_length = static_cast<uint32_t>(answer->data.size());
  *status_word = answer->sw;
  return UTC_OK;
}

UTC_STATUS UTGetATR(UTC_HANDLE, uint8_t* atr, uint32_t* length) {
  const replay::Bytes& script_atr = TheState().script.atr;
  if (script_atr.size() > *length) return UTC_E_INSUFFICIENT_BUFFER;
  std::copy(script_atr.begin(), script_atr.end(), atr);
  *length = static_cast<uint32_t>(script_atr.size());
  return UTC_OK;
}

UTC_STATUS UTGetSerialNum(UTC_HANDLE, uint8_t* serial) {
  std::copy(TheState().script.serial.begin(), TheState().script.serial.end(), serial);
  return UTC_OK;
}

UTC_STATUS UTReset(UTC_HANDLE handle, uint8_t* atr, uint32_t* length) { return UTGetATR(handle, atr, length); }

}  // extern "C"
