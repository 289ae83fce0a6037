#include "tokensim/chip.h"

#include <algorithm>

#include "apdu.h"
#include "commands.h"
#include "tokensim/factory.h"

namespace tokensim {

namespace {

using Handler = Response (*)(Context&);

constexpr std::uint8_t kAllModels = 0x0F;  // bit n-1 for model n
constexpr std::uint8_t kModel1 = 0x01;
constexpr std::uint8_t kModels2To4 = 0x0E;

struct CommandEntry {
  std::uint8_t cla, ins;
  std::uint8_t models;
  Handler handler;
};

// The chip's command table. Commands not listed here (or not on this model) answer
// 6D00, or 6E00 for an unknown class, as the real chip does.
constexpr CommandEntry kCommands[] = {
    {0x00, 0x20, kAllModels, commands::Verify},
    {0x00, 0x44, kAllModels, commands::Activate},
    {0x00, 0x84, kAllModels, commands::GetChallenge},
    {0x00, 0xA4, kAllModels, commands::Select},
    {0x00, 0xB0, kAllModels, commands::ReadBinary},
    {0x00, 0xC0, kAllModels, commands::GetResponse},
    {0x00, 0xD6, kAllModels, commands::UpdateBinary},
    {0x00, 0xE4, kAllModels, commands::DeleteFileOrErase},
    {0x00, 0xEA, kAllModels, commands::ClearSecurityState},
    {0x80, 0x24, kModel1, commands::ChangePinModel1},
    {0x80, 0x5E, kModels2To4, commands::ChangePin},
    {0x80, 0xCA, kAllModels, commands::GetData},
    {0x80, 0xD4, kAllModels, commands::WriteKey},
    {0x80, 0xE0, kAllModels, commands::CreateFile},
};

bool KnownClass(std::uint8_t cla) { return cla == 0x00 || cla == 0x80 || cla == 0x84 || cla == 0x90; }

const CommandEntry* Find(const CommandApdu& apdu, int model) {
  const auto entry = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandEntry& e) {
    return e.cla == apdu.cla && e.ins == apdu.ins && (e.models >> (model - 1) & 1) != 0;
  });
  return entry == std::end(kCommands) ? nullptr : entry;
}

// Response data leaves the chip only when the command asked for it with Le, or, on a
// T=0 chip, announced by 61xx and fetched with GET RESPONSE.
Response Deliver(const TokenImage& image, ChipSession& session, bool asked, Response response) {
  if (response.sw != kSwOk || response.data.empty()) return response;
  if (!image.answer61xx || response.data.size() > 256) {
    if (!asked) response.data.clear();
    return response;
  }
  const auto announced = static_cast<std::uint16_t>(kSwResponsePending | (response.data.size() & 0xFF));
  session.pending_response = std::move(response.data);
  return {{}, announced};
}

Response Run(Handler handler, TokenImage& image, ChipSession& session, const CommandApdu& apdu, bool& changed) {
  try {
    Context ctx(image, session, apdu);
    Response response = handler(ctx);
    if (auto& draft = ctx.draft()) {
      image = std::move(*draft);
      changed = true;
    }
    return response;
  } catch (...) {
    // Out of memory, in practice. The image is untouched: the handler only changed its copy.
    return {{}, kSwInternalError};
  }
}

}  // namespace

ChipResult ProcessCommand(TokenImage& image, ChipSession& session, std::span<const std::uint8_t> bytes) {
  const auto apdu = ParseCommandApdu(bytes);
  const bool is_get_response = apdu && apdu->cla == 0x00 && apdu->ins == 0xC0;
  if (!is_get_response) session.pending_response.clear();
  if (!apdu || bytes.size() > MaxCommandLength(image.model)) return {{{}, kSwWrongLength}, false};
  if (!KnownClass(apdu->cla)) return {{{}, kSwClaNotSupported}, false};
  const CommandEntry* entry = Find(*apdu, image.model);
  if (entry == nullptr) return {{{}, kSwInsNotSupported}, false};

  bool changed = false;
  Response response = Run(entry->handler, image, session, *apdu, changed);
  if (!is_get_response) response = Deliver(image, session, apdu->le.has_value(), std::move(response));
  return {std::move(response), changed};
}

}  // namespace tokensim
