#include "tlv.h"

namespace vexakey::tokensim::tlv {

namespace {
void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

std::uint32_t ReadBigEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::uint8_t b : bytes) value = (value << 8) | b;
  return value;
}
}  // namespace

void Writer::Put(std::uint16_t tag, std::span<const std::uint8_t> value) {
  AppendBigEndian(out_, tag, 2);
  AppendBigEndian(out_, value.size(), 4);
  out_.insert(out_.end(), value.begin(), value.end());
}

void Writer::PutU8(std::uint16_t tag, std::uint8_t value) { Put(tag, std::span(&value, 1)); }

void Writer::PutU16(std::uint16_t tag, std::uint16_t value) {
  std::vector<std::uint8_t> be;
  AppendBigEndian(be, value, 2);
  Put(tag, be);
}

void Writer::PutU32(std::uint16_t tag, std::uint32_t value) {
  std::vector<std::uint8_t> be;
  AppendBigEndian(be, value, 4);
  Put(tag, be);
}

std::optional<Record> Reader::Next() {
  if (rest_.empty() || malformed_) return std::nullopt;
  if (rest_.size() < 6) {
    malformed_ = true;
    return std::nullopt;
  }
  const auto tag = static_cast<std::uint16_t>(ReadBigEndian(rest_.first(2)));
  const std::uint32_t length = ReadBigEndian(rest_.subspan(2, 4));
  if (length > rest_.size() - 6) {
    malformed_ = true;
    return std::nullopt;
  }
  Record record{tag, rest_.subspan(6, length)};
  rest_ = rest_.subspan(6 + length);
  return record;
}

std::optional<std::uint8_t> AsU8(std::span<const std::uint8_t> value) {
  if (value.size() != 1) return std::nullopt;
  return value[0];
}

std::optional<std::uint16_t> AsU16(std::span<const std::uint8_t> value) {
  if (value.size() != 2) return std::nullopt;
  return static_cast<std::uint16_t>(ReadBigEndian(value));
}

std::optional<std::uint32_t> AsU32(std::span<const std::uint8_t> value) {
  if (value.size() != 4) return std::nullopt;
  return ReadBigEndian(value);
}

}  // namespace tokensim::tlv