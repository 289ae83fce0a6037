#include "card_commands.h"

#include "token_model.h"

namespace vexakey::tokenlib {

UT_STATUS SelectFile(UT_HANDLE handle, SelectTarget target, std::uint16_t id) {
  Apdu command(0x00, 0xA4, target == SelectTarget::kEf ? 0x02 : 0x00, 0x00);
  // The id argument is ignored for kMf, where kMfId is sent in its place.
  command.AddByte(0x02).AddWord(target == SelectTarget::kMf ? kMfId : id);
  ApduReply reply;
  return Exchange(handle, command, reply, SuccessRule::k9000Or61xx);
}

UT_STATUS CreateEf(UT_HANDLE handle, const EfDescription& ef) {
  Apdu command(0x80, 0xE0, 0x00, 0x00);
  // Lc 0x08 counts two id bytes, four single bytes and the two size bytes added below.
  command.AddByte(0x08).AddWord(ef.id).Add({ef.type, ef.short_id, ef.read_condition, ef.write_condition});
  command.AddWord(ef.size);
  ApduReply reply;
  return Exchange(handle, command, reply);
}

UT_STATUS VerifyCode(UT_HANDLE handle, std::uint8_t key_id, const PinCode& code) {
  Apdu command(0x00, 0x20, 0x00, key_id);
  command.AddByte(static_cast<std::uint8_t>(code.size())).Add(code.view());
  ApduReply reply;
  return Exchange(handle, command, reply);
}

UT_STATUS CodeForToken(UT_HANDLE handle, const char* pin, PinCode& code, TokenModel* model_out) {
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
  // The model is handed out before the derivation, so it is set even when that step then fails.
  if (model_out) *model_out = model;
  return DerivePinCode(pin, PinCodeLength(model), code);
}

UT_STATUS WriteKeyRecord(UT_HANDLE handle, const KeyRecord& record) {
  Apdu command(0x80, 0xD4, 0x00, 0x00);
  // The 6 is the key id, the key type and four attribute bytes: a 16-byte value gives Lc 22.
  command.AddByte(static_cast<std::uint8_t>(record.value.size() + 6)).Add({record.key_id, record.key_type});
  command.Add(record.attributes).Add(record.value);
  ApduReply reply;
  return Exchange(handle, command, reply);
}

std::uint8_t PinKeyType(TokenModel model) { return model == UT_MODEL_1 ? 0x9A : 0x8A; }

UT_STATUS GetData(UT_HANDLE handle, std::uint8_t tag, std::uint8_t le, ApduReply& reply) {
  Apdu command(0x80, 0xCA, 0x00, tag);
  command.AddByte(le);
  return Transmit(handle, command, reply);
}

UT_STATUS GetChallenge(UT_HANDLE handle, std::uint8_t p1, std::uint8_t le, ApduReply& reply) {
  Apdu command(0x00, 0x84, p1, 0x00);
  command.AddByte(le);
  return Transmit(handle, command, reply);
}

UT_STATUS FetchChallenge(UT_HANDLE handle, std::uint8_t p1, std::uint8_t le, ApduReply& reply) {
  Apdu command(0x00, 0x84, p1, 0x00);
  command.AddByte(le);
  if (UT_STATUS status = ExchangeForData(handle, command, reply); status != UT_OK) return status;
  // UT_CreateDir counts on this exact length, since its own Lc is fixed.
  return reply.length == le ? UT_OK : UT_ERR_DEVICE_RESPONSE;
}

bool ConditionsAcceptable(std::uint32_t first, std::uint32_t second) {
  auto known = [](std::uint32_t c) { return c == 0x0F || c == 0x11 || c == 0x13; };
  return known(first) || known(second);
}

}  // namespace vexakey::tokenlib