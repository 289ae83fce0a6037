#include "apdu.h"

namespace tokensim {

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
  if (first == 0 || body.size() < 1 + first) return std::nullopt;
  apdu.data = body.subspan(1, first);
  const auto after = body.subspan(1 + first);
  if (after.empty()) return apdu;  // case 3
  if (after.size() != 1) return std::nullopt;
  apdu.le = after[0] == 0 ? 256u : after[0];  // case 4
  return apdu;
}

}  // namespace tokensim
