// PIN exports: verify, change, unblock, and dropping the chip's security state.
#include <cstring>

#include "card_commands.h"
#include "export_guard.h"
#include "token_model.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

namespace {

constexpr std::uint8_t kUnblockedRetryCounter = 0x66;

// Derives the code for the PIN and has the chip verify it. The model is needed first, as it sets
// the code length. A derivation failure of whatever kind is reported as UT_ERR_PIN_LENGTH, while
// ChangePin passes the status on.
UT_STATUS Verify(UT_HANDLE handle, std::uint8_t key_id, const char* pin) {
  if (!pin) return UT_ERR_PARAM;
  PinCode code;
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
  if (DerivePinCode(pin, PinCodeLength(model), code) != UT_OK) return UT_ERR_PIN_LENGTH;
  return VerifyCode(handle, key_id, code);
}

// Model 1: 80 24 00 id 10 old(8) new(8). Others: 80 5E 01 id 0D old(6) FF new(6).
UT_STATUS ChangePin(UT_HANDLE handle, std::uint8_t key_id, const char* old_pin, const char* new_pin) {
  if (!old_pin || !new_pin) return UT_ERR_PARAM;
  if (!PinLengthValid(old_pin) || !PinLengthValid(new_pin)) return ERROR_INVALID_PARAMETER;
  TokenModel model = UT_MODEL_NONE;
  if (QueryModel(handle, &model) != UT_OK) return UT_ERR_NO_MEMORY;
  const std::size_t length = PinCodeLength(model);
  PinCode old_code, new_code;
  // Both codes are derived before anything is sent, so an unusable new PIN fails with the old one
  // still in force.
  if (UT_STATUS status = DerivePinCode(old_pin, length, old_code); status != UT_OK) return status;
  if (UT_STATUS status = DerivePinCode(new_pin, length, new_code); status != UT_OK) return status;
  const bool model1 = model == UT_MODEL_1;
  Apdu command(0x80, model1 ? 0x24 : 0x5E, model1 ? 0x00 : 0x01, key_id);
  // The length byte counts the separator too: 8 + 8 = 16 (0x10) on model 1, 6 + 1 + 6 = 13 (0x0D)
  // on the others.
  command.AddByte(static_cast<std::uint8_t>(model1 ? 2 * length : 2 * length + 1)).Add(old_code.view());
  if (!model1) command.AddByte(0xFF);
  command.Add(new_code.view());
  ApduReply reply;
  return Exchange(handle, command, reply);
}

// Resets the user PIN on the officer's authority; the old user PIN is not needed. All checks on
// both PINs come before VerifyCode, so a malformed new PIN never puts the officer PIN to the chip.
UT_STATUS Unblock(UT_HANDLE handle, const char* officer_pin, const char* new_user_pin) {
  if (!officer_pin || !new_user_pin) return UT_ERR_PARAM;
  if (!PinLengthValid(officer_pin) || !PinLengthValid(new_user_pin)) return UT_ERR_PIN_LENGTH;
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = QueryModel(handle, &model); status != UT_OK) return status;
  PinCode officer, user;
  if (UT_STATUS status = DerivePinCode(officer_pin, PinCodeLength(model), officer); status != UT_OK) return status;
  if (UT_STATUS status = DerivePinCode(new_user_pin, PinCodeLength(model), user); status != UT_OK) return status;
  // A refused officer PIN ends the call here, before the user key is touched.
  if (UT_STATUS status = VerifyCode(handle, kOfficerPinKey, officer); status != UT_OK) return status;
  // Rewrites the user PIN's key record instead of sending a change command, which also sets the
  // retry counter attribute anew.
  return WriteKeyRecord(handle,
                        {kUserPinKey, PinKeyType(model), {0x11, kUnblockedRetryCounter, 0x0F, 0x13}, user.view()});
}

}  // namespace

extern "C" {

UT_STATUS UT_CALL UT_VerifyOfficerPIN(UT_HANDLE handle, const char* pin) {
  return Guarded([&] { return Verify(handle, kOfficerPinKey, pin); });
}

UT_STATUS UT_CALL UT_VerifyUserPIN(UT_HANDLE handle, const char* pin) {
  return Guarded([&] { return Verify(handle, kUserPinKey, pin); });
}

UT_STATUS UT_CALL UT_ChangeOfficerPIN(UT_HANDLE handle, const char* oldPin, const char* newPin) {
  return Guarded([&] { return ChangePin(handle, kOfficerPinKey, oldPin, newPin); });
}

UT_STATUS UT_CALL UT_ChangeUserPIN(UT_HANDLE handle, const char* oldPin, const char* newPin) {
  return Guarded([&] { return ChangePin(handle, kUserPinKey, oldPin, newPin); });
}

UT_STATUS UT_CALL UT_UnblockUserPIN(UT_HANDLE handle, const char* officerPin, const char* newUserPin) {
  return Guarded([&] { return Unblock(handle, officerPin, newUserPin); });
}

UT_STATUS UT_CALL UT_ClearSecurityState(UT_HANDLE handle) {
  return Guarded([&] {
    // The command is the five bytes 00 EA 00 00 00. Only Exchange's status counts; the reply is
    // not looked at.
    Apdu command(0x00, 0xEA, 0x00, 0x00);
    command.AddByte(0x00);
    ApduReply reply;
    return Exchange(handle, command, reply);
  });
}

}  // extern "C"
