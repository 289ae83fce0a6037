// Tag-length-value records for the image file: tag (2 bytes), length (4 bytes), value.
// Unknown tags are skipped so older tools read newer images.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vexakey::tokensim::tlv {

class Writer {
 public:
  void Put(std::uint16_t tag, std::span<const std::uint8_t> value);
  void PutU8(std::uint16_t tag, std::uint8_t value);
  void PutU16(std::uint16_t tag, std::uint16_t value);
  void PutU32(std::uint16_t tag, std::uint32_t value);
  const std::vector<std::uint8_t>& bytes() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

struct Record {
  std::uint16_t tag;
  std::span<const std::uint8_t> value;
};

// Walks records in order; Next() yields nullopt at the end or on a malformed record
// (then Malformed() tells which).
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  std::optional<Record> Next();
  bool Malformed() const { return malformed_; }

 private:
  std::span<const std::uint8_t> rest_;
  bool malformed_ = false;
};

std::optional<std::uint8_t> AsU8(std::span<const std::uint8_t> value);
std::optional<std::uint16_t> AsU16(std::span<const std::uint8_t> value);
std::optional<std::uint32_t> AsU32(std::span<const std::uint8_t> value);

}  // namespace tokensim::tlv