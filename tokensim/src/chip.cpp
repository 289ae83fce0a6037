#include "vexakey/tokensim/chip.h"

#include <algorithm>

#include "apdu.h"
#include "commands.h"
#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim {

namespace {

using Handler = Response (*)(Context&);

constexpr std::uint8_t kAllModels = 0x0F;  // bit n-1 for model n
constexpr std::uint8_t kModel1 = 0x01;
constexpr std::uint8_t kModels2To4 = 0x0E;
constexpr std::uint8_t kModels3To4 = 0x0C;

// Whether a command's result leaves the chip without Le. Cipher and RSA results do:
// hosts send those commands without it.
enum class Answer { kWhenAsked, kAlways };

struct CommandEntry {
  std::uint8_t cla, ins;
  std::uint8_t models;
  Handler handler;
  Answer answer = Answer::kWhenAsked;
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
    {0x80, 0x46, kModels2To4, commands::GenerateRsaKeyPair},
    {0x80, 0x5E, kModels2To4, commands::ChangePin},
    {0x80, 0xC4, kModels2To4, commands::RsaPublicOperation, Answer::kAlways},
    {0x80, 0xC6, kModels2To4, commands::RsaPrivateOperation, Answer::kAlways},
    {0x80, 0xCA, kAllModels, commands::GetData},
    {0x80, 0xD4, kAllModels, commands::WriteKey},
    {0x80, 0xE0, kAllModels, commands::CreateFile},
    {0x80, 0xEE, kModels3To4, commands::BlockCipher},
    {0x80, 0xF8, kModels2To4, commands::DesCrypt, Answer::kAlways},
    {0x90, 0xEC, kModels3To4, commands::BlockCipher},
    {0x90, 0xF0, kModels3To4, commands::BlockCipher},
    {0x90, 0xF2, kModels3To4, commands::BlockCipher, Answer::kAlways},
    {0x90, 0xF4, kModels3To4, commands::BlockCipher, Answer::kAlways},
    {0x90, 0xF6, kModels3To4, commands::BlockCipher, Answer::kAlways},
    {0x90, 0xFC, kModels3To4, commands::BlockCipher, Answer::kAlways},
};

// How results leave the chip on each channel: with Le or as the command's table entry
// says on the APDU channel, always on the HID channel. A T=0 chip holds back results up
// to `held_back_up_to` bytes and announces them with 61xx.
struct Channel {
  bool always_answers;
  std::size_t held_back_up_to;
};
constexpr Channel kApduChannel = {false, 256};
constexpr Channel kHidChannel = {true, kHidGetResponseReply - 2};

bool KnownClass(std::uint8_t cla) { return cla == 0x00 || cla == 0x80 || cla == 0x84 || cla == 0x90; }

const CommandEntry* Find(const CommandApdu& apdu, int model) {
  const auto entry = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandEntry& e) {
    return e.cla == apdu.cla && e.ins == apdu.ins && (e.models >> (model - 1) & 1) != 0;
  });
  return entry == std::end(kCommands) ? nullptr : entry;
}

Response Deliver(const TokenImage& image, ChipSession& session, const Channel& channel, bool asked,
                 Response response) {
  if (response.sw != kSwOk || response.data.empty()) return response;
  if (!image.answer61xx || response.data.size() > channel.held_back_up_to) {
    if (!asked && !channel.always_answers) response.data.clear();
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

// Everything after the framing: both channels share the command table and the handlers.
ChipResult Execute(TokenImage& image, ChipSession& session, const CommandApdu& apdu, const Channel& channel) {
  const bool is_get_response = apdu.cla == 0x00 && apdu.ins == 0xC0;
  if (!KnownClass(apdu.cla)) return {{{}, kSwClaNotSupported}, false};
  const CommandEntry* entry = Find(apdu, image.model);
  if (entry == nullptr) return {{{}, kSwInsNotSupported}, false};

  bool changed = false;
  Response response = Run(entry->handler, image, session, apdu, changed);
  if (!is_get_response) {
    const bool asked = apdu.le.has_value() || entry->answer == Answer::kAlways;
    response = Deliver(image, session, channel, asked, std::move(response));
  }
  return {std::move(response), changed};
}

// Any command but GET RESPONSE gives up what an earlier one left waiting.
void DropPending(ChipSession& session, std::span<const std::uint8_t> bytes) {
  if (!(bytes.size() >= 2 && bytes[0] == 0x00 && bytes[1] == 0xC0)) session.pending_response.clear();
}

}  // namespace

ChipResult ProcessCommand(TokenImage& image, ChipSession& session, std::span<const std::uint8_t> bytes) {
  DropPending(session, bytes);
  const auto apdu = ParseCommandApdu(bytes);
  if (!apdu || bytes.size() > MaxCommandLength(image.model, image.hid_channel)) return {{{}, kSwWrongLength}, false};
  return Execute(image, session, *apdu, kApduChannel);
}

ChipResult ProcessHidCommand(TokenImage& image, ChipSession& session, std::span<const std::uint8_t> bytes) {
  if (!image.hid_channel) return {{{}, kSwFunctionNotSupported}, false};
  DropPending(session, bytes);
  const auto apdu = ParseHidCommand(bytes);
  if (!apdu) return {{{}, kSwWrongLength}, false};
  return Execute(image, session, *apdu, kHidChannel);
}

}  // namespace vexakey::tokensim