#include "vexakey/transport/replay_transport.h"

#include <algorithm>
#include <cstring>

#include "backend.h"
#include "vexakey/transport/hid_devices.h"
#include "UTCommand.h"

namespace vexakey::transport {

namespace {

struct State {
  Script script;
  std::size_t next = 0;
  std::vector<Bytes> commands;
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
  if (bytes.size() < 2 + atr_length) return std::nullopt;
  script.atr.assign(bytes.begin() + 1, bytes.begin() + 1 + static_cast<std::ptrdiff_t>(atr_length));
  script.repeat_last = (bytes[1 + atr_length] & 1) != 0;
  auto rest = bytes.subspan(2 + atr_length);
  while (!rest.empty()) {
    const std::size_t length = rest[0];
    if (rest.size() < 1 + length + 2) return std::nullopt;
    Answer answer;
    answer.data.assign(rest.begin() + 1, rest.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    answer.sw = static_cast<std::uint16_t>((rest[1 + length] << 8) | rest[2 + length]);
    script.answers.push_back(std::move(answer));
    rest = rest.subspan(1 + length + 2);
  }
  return script;
}

}  // namespace vexakey::transport
namespace vexakey::transport {

namespace {

// The token of the script: always present, one reader, no monitor to run.
class ReplayBackend final : public Backend {
 public:
  UTC_STATUS ListReaders(std::vector<std::string>& readers) override {
    readers = {transport::kReaderName};
    return UTC_OK;
  }
  UTC_STATUS GetDevState(const std::string&, std::uint32_t& state) override {
    state = UTC_STATE_PRESENT;
    return UTC_OK;
  }
  UTC_STATUS WatchReader(const std::string&, const DeviceCallbacks&) override { return UTC_OK; }
  void SetPollInterval(std::chrono::milliseconds) override {}
  UTC_STATUS Connect(const std::string&, UTC_HANDLE& handle) override {
    handle = transport::HandleFor(++transport::TheState().connections);
    return UTC_OK;
  }
  UTC_STATUS Disconnect(UTC_HANDLE) override { return UTC_OK; }
  UTC_STATUS BeginTransaction(UTC_HANDLE) override { return UTC_OK; }
  UTC_STATUS EndTransaction(UTC_HANDLE) override { return UTC_OK; }
  UTC_STATUS Transmit(UTC_HANDLE, std::span<const std::uint8_t> command, Bytes& data, std::uint16_t& sw) override {
    transport::TheState().commands.emplace_back(command.begin(), command.end());
    const transport::Answer* answer = transport::NextAnswer();
    if (!answer) return UTC_W_REMOVED_CARD;
    data = answer->data;
    sw = answer->sw;
    return UTC_OK;
  }
  UTC_STATUS GetAtr(UTC_HANDLE, Bytes& atr) override {
    atr = transport::TheState().script.atr;
    return UTC_OK;
  }
  UTC_STATUS GetSerial(UTC_HANDLE, Serial& serial) override {
    serial = transport::TheState().script.serial;
    return UTC_OK;
  }
  UTC_STATUS Reset(UTC_HANDLE) override { return UTC_OK; }
};

}  // namespace

Backend& TheBackend() {
  static ReplayBackend replay;
  return replay;
}

// A script answers as a reader only.
platform::hid::HidDevices* BackendHidDevices() { return nullptr; }

}  // namespace vexakey::transport