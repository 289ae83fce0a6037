// A transport that answers from a script instead of a token, for tests and fuzzing of
// the library's handling of what a token sends back: short data, odd status words,
// 61xx that announces more than there is, 61xx without end. A back end of the
// transport, linked with the transport's C functions (and their trace) in place of
// libUTCommand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexakey::transport {

using Bytes = std::vector<std::uint8_t>;

struct Answer {
  Bytes data;
  std::uint16_t sw = 0x9000;
};

struct Script {
  Bytes atr;
  std::array<std::uint8_t, 8> serial{};
  std::vector<Answer> answers;
  // When the answers run out: repeat the last one forever, or fail every command
  // with a removed-token status.
  bool repeat_last = false;
};

// Replaces the script and forgets the commands received so far.
void Load(Script script);
// Every command transmitted since the last Load, in order.
const std::vector<Bytes>& Commands();

// The fuzzers' binary form: ATR length and bytes, a flags byte (bit 0: repeat_last),
// then answers as [length][data][SW1][SW2] until the end. nullopt when malformed.
std::optional<Script> ParseScript(std::span<const std::uint8_t> bytes);

// The reader name the replay transport lists and connects.
inline constexpr const char* kReaderName = "Replay Reader 0";

}  // namespace vexakey::transport