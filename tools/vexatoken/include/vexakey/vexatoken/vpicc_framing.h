// The vpicc protocol that vsmartcard-vpcd speaks with a virtual card over TCP: every
// message in either direction is a 2-byte big-endian length and that many bytes. From
// the reader, a 1-byte message is a control byte, anything longer a command APDU; the
// card answers an ATR request and every command, and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexakey::vexatoken {

using Bytes = std::vector<std::uint8_t>;

// Cuts a byte stream into messages, however the bytes arrive.
class FrameReader {
 public:
  void Feed(std::span<const std::uint8_t> bytes);
  // The next whole message, or nullopt until more bytes come.
  std::optional<Bytes> Next();
  // Bytes held for a message not yet whole.
  std::size_t pending() const { return buffer_.size() - start_; }

 private:
  Bytes buffer_;
  std::size_t start_ = 0;
};

// Length prefix and payload; nullopt for a payload longer than 65535 bytes.
std::optional<Bytes> Frame(std::span<const std::uint8_t> payload);

enum class ReaderMessage { kPowerOff, kPowerOn, kReset, kAtrRequest, kCommand, kUnknown };

// What a message from the reader asks: control bytes 0, 1, 2 and 4, or a command APDU
// (2 bytes or more). An empty message or another control byte is unknown.
ReaderMessage Classify(std::span<const std::uint8_t> message);

}  // namespace vexakey::vexatoken