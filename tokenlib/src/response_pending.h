// The one rule for a 61xx status word, wherever it comes back (a command's exchange,
// bulk cipher blocks on the APDU channel, the HID channel): the chip holds xx bytes of
// answer (00 meaning 256) that GET RESPONSE with Le = xx hands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vexakey::tokenlib {

struct PendingAnswer {
  bool announced = false;  // the status word is 61xx
  bool fetch = false;      // and GET RESPONSE may fetch it
  std::uint8_t le = 0;     // the Le of that GET RESPONSE
};

// With `exactly`, the caller expects exactly that many bytes, and a 61xx announcing
// another length is not fetched (only the low byte is compared, as xx carries no more).
inline PendingAnswer ReadPending(std::uint16_t sw, std::optional<std::size_t> exactly = std::nullopt) {
  PendingAnswer pending;
  pending.announced = (sw >> 8) == 0x61;
  pending.le = static_cast<std::uint8_t>(sw);
  pending.fetch = pending.announced && (!exactly || (*exactly & 0xFF) == pending.le);
  return pending;
}

}  // namespace vexakey::tokenlib