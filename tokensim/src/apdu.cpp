#include "apdu.h"

#include <algorithm>

#include "vexakey/tokensim/chip.h"

namespace vexakey::tokensim {

namespace {

constexpr std::size_t kHeaderLength = 4;
constexpr std::size_t kShortCommandLimit = 5;  // header and one byte

// The zero bytes before the 2-byte length of an extended command, by instruction.
struct LengthField {
  std::uint8_t cla, ins;
  std::size_t zeros;
};
constexpr LengthField kWideLengthFields[] = {{0x90, 0xF6, 3}};  // SCB2 bulk
constexpr std::size_t kUsualZeros = 1;

std::size_t ZerosBeforeLength(std::uint8_t cla, std::uint8_t ins) {
  const auto it = std::find_if(std::begin(kWideLengthFields), std::end(kWideLengthFields),
                               [&](const LengthField& f) { return f.cla == cla && f.ins == ins; });
  return it == std::end(kWideLengthFields) ? kUsualZeros : it->zeros;
}

}  // namespace

std::optional<CommandApdu> ParseCommandApdu(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  CommandApdu apdu{bytes[0], bytes[1], bytes[2], bytes[3], {}, std::nullopt};
  const auto body = bytes.subspan(4);
  if (body.empty()) return apdu;  // case 1
  const std::size_t first = body[0];
  if (body.size() == 1) {  // case 2: Le only (or Lc = 0 with nothing after it)
    apdu.le = first == 0 ? 256u : first;
    return apdu;
  }
  // With two or more bytes after the header, the first must be a nonzero Lc, so an extended length
  // starting with 00 is refused here.
  if (first == 0 || body.size() < 1 + first) return std::nullopt;
  apdu.data = body.subspan(1, first);
  const auto after = body.subspan(1 + first);
  if (after.empty()) return apdu;  // case 3
  if (after.size() != 1) return std::nullopt;
  apdu.le = after[0] == 0 ? 256u : after[0];  // case 4
  return apdu;
}

std::optional<CommandApdu> ParseHidCommand(std::span<const std::uint8_t> bytes) {
  // Past this return there are at least six bytes, which makes reading bytes[0] and bytes[1]
  // valid.
  if (bytes.size() <= kShortCommandLimit) return ParseCommandApdu(bytes);
  const std::size_t zeros = ZerosBeforeLength(bytes[0], bytes[1]);
  const std::size_t data_at = kHeaderLength + zeros + 2;
  if (bytes.size() < data_at) return std::nullopt;
  const auto prefix = bytes.subspan(kHeaderLength, zeros);
  if (std::any_of(prefix.begin(), prefix.end(), [](std::uint8_t b) { return b != 0; })) return std::nullopt;
  // For 90 F6, data_at is 4 + 3 + 2 = 9, so the length sits at offsets 7 and 8; 01 00 there means
  // 256 data bytes and a 265-byte command.
  const std::size_t length = (std::size_t{bytes[data_at - 2]} << 8) | bytes[data_at - 1];
  if (length > kHidMaxData || bytes.size() != data_at + length) return std::nullopt;
  CommandApdu apdu{bytes[0], bytes[1], bytes[2], bytes[3], bytes.subspan(data_at), std::nullopt};
  apdu.over_hid = true;
  return apdu;
}

}  // namespace vexakey::tokensim