#include "apdu.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace vexakey::tokenlib {

Apdu::Apdu(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2) { Add({cla, ins, p1, p2}); }

Apdu::~Apdu() { OPENSSL_cleanse(buffer_.data(), size_); }

Apdu& Apdu::Add(std::initializer_list<std::uint8_t> bytes) {
  return Add(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

Apdu& Apdu::Add(std::span<const std::uint8_t> bytes) {
  // size_ never exceeds the buffer, so the subtraction cannot wrap: with 510 bytes held, adding 3
  // fails.
  if (bytes.size() > buffer_.size() - size_) {
    overflowed_ = true;
    return *this;
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += bytes.size();
  return *this;
}

}  // namespace vexakey::tokenlib