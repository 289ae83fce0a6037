#include "tokensim/chip.h"

#include <openssl/rand.h>

#include <algorithm>

#include "apdu.h"

namespace tokensim {

namespace {

struct Context {
  TokenImage& image;
  ChipSession& session;
  const CommandApdu& apdu;
  bool image_changed = false;
};

using Handler = Response (*)(Context&);

Response GetChallenge(Context& ctx) {
  const std::uint32_t length = ctx.apdu.le.value_or(8);
  Bytes challenge(length);
  if (RAND_bytes(challenge.data(), static_cast<int>(challenge.size())) != 1) return {{}, 0x6F00};
  ctx.session.last_challenge = challenge;
  return {std::move(challenge), kSwOk};
}

Response GetResponse(Context& ctx) {
  Bytes& pending = ctx.session.pending_response;
  if (pending.empty()) return {{}, kSwNoPendingData};
  const std::uint32_t le = ctx.apdu.le.value_or(256);
  if (le != pending.size()) {
    // Tell the terminal the right length and keep the data for the next try.
    return {{}, static_cast<std::uint16_t>(kSwWrongLe | (pending.size() & 0xFF))};
  }
  Response response{std::move(pending), kSwOk};
  pending.clear();
  return response;
}

struct CommandEntry {
  std::uint8_t cla, ins;
  Handler handler;
};

// The chip's command table. Commands not listed here answer 6D00 (or 6E00 for an
// unknown class), as the real chip does.
constexpr CommandEntry kCommands[] = {
    {0x00, 0x84, GetChallenge},
    {0x00, 0xC0, GetResponse},
};

bool KnownClass(std::uint8_t cla) { return cla == 0x00 || cla == 0x80 || cla == 0x84 || cla == 0x90; }

// A T=0 chip holds response data back and announces it with 61xx.
Response AnnounceIfConfigured(const TokenImage& image, ChipSession& session, Response response) {
  if (!image.answer61xx || response.sw != kSwOk || response.data.empty() || response.data.size() > 256) {
    return response;
  }
  const auto announced = static_cast<std::uint16_t>(kSwResponsePending | (response.data.size() & 0xFF));
  session.pending_response = std::move(response.data);
  return {{}, announced};
}

}  // namespace

ChipResult ProcessCommand(TokenImage& image, ChipSession& session, std::span<const std::uint8_t> bytes) {
  const auto apdu = ParseCommandApdu(bytes);
  if (!apdu) {
    session.pending_response.clear();
    return {{{}, kSwWrongLength}, false};
  }
  const bool is_get_response = apdu->cla == 0x00 && apdu->ins == 0xC0;
  if (!is_get_response) session.pending_response.clear();
  if (!KnownClass(apdu->cla)) return {{{}, kSwClaNotSupported}, false};

  const auto entry = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandEntry& e) {
    return e.cla == apdu->cla && e.ins == apdu->ins;
  });
  if (entry == std::end(kCommands)) return {{{}, kSwInsNotSupported}, false};

  Context ctx{image, session, *apdu};
  Response response = entry->handler(ctx);
  if (!is_get_response) response = AnnounceIfConfigured(image, session, std::move(response));
  return {std::move(response), ctx.image_changed};
}

}  // namespace tokensim
