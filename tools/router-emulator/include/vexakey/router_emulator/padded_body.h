// An oversized reply: the usual answer followed by filler lines up to a given size,
// produced a piece at a time, so that a body of gigabytes never sits in memory.
#pragma once

#include <cstdint>
#include <string>

namespace vexakey::router_emulator {

class PaddedBody {
 public:
  // `size` below the answer's own length leaves the answer whole.
  PaddedBody(std::string answer, std::uint64_t size);

  std::uint64_t size() const { return size_; }

  // Up to `max` bytes from `offset` on (fewer at the end), replacing `out`.
  void Read(std::uint64_t offset, std::size_t max, std::string& out) const;

 private:
  std::string answer_;
  std::uint64_t size_;
};

// The filler: lines of 'x' without '=' or '&', so no field of the answer is found in it.
inline constexpr std::size_t kFillerLineLength = 64;

}  // namespace vexakey::router_emulator