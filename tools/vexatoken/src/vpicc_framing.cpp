#include "vexakey/vexatoken/vpicc_framing.h"

namespace vexakey::vexatoken {

namespace {
constexpr std::size_t kLengthBytes = 2;
constexpr std::size_t kLargestPayload = 0xFFFF;
}  // namespace

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
  // Drop what was handed out before the buffer grows again.
  if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Bytes> FrameReader::Next() {
  if (pending() < kLengthBytes) return std::nullopt;
  const std::size_t length = (std::size_t{buffer_[start_]} << 8) | buffer_[start_ + 1];
  if (pending() - kLengthBytes < length) return std::nullopt;
  const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + kLengthBytes);
  Bytes message(first, first + static_cast<std::ptrdiff_t>(length));
  start_ += kLengthBytes + length;
  return message;
}

std::optional<Bytes> Frame(std::span<const std::uint8_t> payload) {
  if (payload.size() > kLargestPayload) return std::nullopt;
  Bytes framed = {static_cast<std::uint8_t>(payload.size() >> 8), static_cast<std::uint8_t>(payload.size())};
  framed.insert(framed.end(), payload.begin(), payload.end());
  return framed;
}

ReaderMessage Classify(std::span<const std::uint8_t> message) {
  if (message.empty()) return ReaderMessage::kUnknown;
  if (message.size() > 1) return ReaderMessage::kCommand;
  switch (message[0]) {
    case 0: return ReaderMessage::kPowerOff;
    case 1: return ReaderMessage::kPowerOn;
    case 2: return ReaderMessage::kReset;
    case 4: return ReaderMessage::kAtrRequest;
    default: return ReaderMessage::kUnknown;
  }
}

}  // namespace vexakey::vexatoken