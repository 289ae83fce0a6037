// A command APDU taken apart: header, optional data, optional Le (short form only).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vexakey::tokensim {

struct CommandApdu {
  std::uint8_t cla = 0, ins = 0, p1 = 0, p2 = 0;
  std::span<const std::uint8_t> data;
  std::optional<std::uint32_t> le;  // 256 when the byte is 00
  bool over_hid = false;            // came as an extended command on the HID channel
};

// Cases 1 to 4 of ISO/IEC 7816-3 short APDUs. Also accepts "Lc = 0" with no data,
// which the library sends for header-only commands. nullopt for any other shape.
std::optional<CommandApdu> ParseCommandApdu(std::span<const std::uint8_t> bytes);

// What the HID channel carries: a short command of header and at most one more byte
// (GET RESPONSE, header-only commands), or an extended command: header, a length field
// and exactly that many data bytes (at most kHidMaxData). The length field is 00 LL LL,
// except for SCB2 bulk (90 F6), whose hosts send 00 00 00 LL LL. No Le: the reply always
// carries the result. nullopt for any other shape.
std::optional<CommandApdu> ParseHidCommand(std::span<const std::uint8_t> bytes);

}  // namespace vexakey::tokensim