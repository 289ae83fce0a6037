// A command APDU built in a 512-byte buffer. The buffer is wiped when the command
// goes out of scope, because VERIFY, CHANGE PIN and WRITE KEY carry secrets.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace vexakey::tokenlib {

inline constexpr std::size_t kApduBufferSize = 512;

class Apdu {
 public:
  // Header only: CLA INS P1 P2.
  Apdu(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2);
  ~Apdu();
  Apdu(const Apdu&) = delete;
  Apdu& operator=(const Apdu&) = delete;

  // Appends bytes (Lc, Le, data...). Bytes past the buffer set overflowed().
  Apdu& Add(std::initializer_list<std::uint8_t> bytes);
  Apdu& Add(std::span<const std::uint8_t> bytes);
  Apdu& AddByte(std::uint8_t byte) { return Add({byte}); }
  Apdu& AddWord(std::uint32_t word) {  // 16 bits, high byte first
    return Add({static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)});
  }

  std::span<const std::uint8_t> bytes() const { return {buffer_.data(), size_}; }
  bool overflowed() const { return overflowed_; }

 private:
  std::array<std::uint8_t, kApduBufferSize> buffer_{};
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

}  // namespace vexakey::tokenlib