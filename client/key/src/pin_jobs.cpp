#include "vexakey/key/pin_jobs.h"

#include <cstdint>

#include "token_session.h"
#include "vexakey/base/hex.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_reach.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"

namespace vexakey::key {

namespace {

constexpr int kMaxChangeFailures = 2;  // one more erases the key
constexpr std::uint32_t kDesEncrypt = 1;
constexpr std::size_t kDesOutputSize = 128;

int g_nChangeFailures = 0;

void Show(KeyJobWindow& window, const texts::Triple& text) {
  window.ShowKeyMessage(texts::Pick(text, state::g_nLanguage));
}

// A refused PIN's message, with the warning below it when the next refusal erases the key.
void ShowRefusal(KeyJobWindow& window, const texts::Triple& text, RefusalWarning warning) {
  std::string message(texts::Pick(text, state::g_nLanguage));
  if (warning == RefusalWarning::kLastTry) {
    message += '\n';
    message += texts::Pick(texts::kLastPinTryWarning, state::g_nLanguage);
  }
  window.ShowKeyMessage(message);
}

// How a key job's token steps ended: the failure's text (null when they all succeeded),
// and whether the key refused the PIN.
struct StepsOutcome {
  const texts::Triple* failure = nullptr;
  bool pin_refused = false;
};

// A failed verification of a user PIN: the key's refusal, or why the key was not asked.
// A PIN too long for any key (an automatic start's "-P:" takes 19 characters) is wrong
// all the same, but the key never saw it.
StepsOutcome UserPinFailure(UT_STATUS status, const texts::Triple& refused) {
  if (PinRefused(status)) return {&refused, true};
  if (status == UT_ERR_PIN_LENGTH) return {&refused};
  return {&KeyUnreachedText(status)};
}

// Opens the session on `reader`; null, or the text that says why the key was not reached.
const texts::Triple* OpenOn(TokenSession& session, const std::string& reader) {
  if (reader.empty()) return &KeyUnreachedText(UT_OK);
  if (!session.Open(reader)) return &KeyUnreachedText(session.open_status());
  return nullptr;
}

// A failed login ends automatic mode: the next start is by hand.
void LeaveAutoStart() {
  if (state::g_szCmdLine.Automatic()) state::g_szCmdLine.Clear();
}

// UT_OK, or the status of the officer PIN's (last) verification. The administrator
// edition takes over a key whose officer PIN is not the default one (a key of another
// installation) by resetting it to the factory state; only the key's own refusal of the
// officer PIN says that, never a key that did not answer.
UT_STATUS VerifyOfficerPin(TokenSession& session, OfficerPinMismatch mismatch) {
  const UT_STATUS status = UT_VerifyOfficerPIN(session.handle(), g_DefaultPin.c_str());
  if (status == UT_OK || mismatch == OfficerPinMismatch::kFail || !PinRefused(status)) return status;
  UT_Erase(session.handle(), g_DefaultPin.c_str());
  UT_Format(session.handle(), kKeyLabel, g_DefaultPin.c_str(), g_DefaultPin.c_str(), kPinRetries, kPinRetries);
  return UT_VerifyOfficerPIN(session.handle(), g_DefaultPin.c_str());
}

// The login's token steps.
StepsOutcome VerifyAndRefreshUserPin(TokenSession& session, const std::string& pin, OfficerPinMismatch mismatch) {
  if (const UT_STATUS status = VerifyOfficerPin(session, mismatch); status != UT_OK) {
    return {&KeyUnreachedText(status)};
  }
  if (pin.empty()) return {&texts::kInputPin};
  // A wrong PIN and a blocked one read the same to the user.
  if (const UT_STATUS status = UT_VerifyUserPIN(session.handle(), pin.c_str()); status != UT_OK) {
    return UserPinFailure(status, texts::kPinIncorrect);
  }
  // Writes the same PIN again with a fresh retry counter: every login restores the tries.
  if (const UT_STATUS status = UT_UnblockUserPIN(session.handle(), g_DefaultPin.c_str(), pin.c_str());
      status != UT_OK) {
    return {&KeyUnreachedText(status)};
  }
  return {};
}

const texts::Triple* CheckChangeFields(const std::string& old_pin, const std::string& new_pin,
                                       const std::string& confirm_pin) {
  if (old_pin.empty()) return &texts::kInputOldPin;
  if (new_pin.empty()) return &texts::kInputNewPin;
  if (confirm_pin.empty()) return &texts::kInputConfirmPin;
  if (new_pin != confirm_pin) return &texts::kPinsDiffer;
  return nullptr;
}

// The change's token steps after the connect.
StepsOutcome ChangeOnKey(TokenSession& session, const std::string& old_pin, const std::string& new_pin) {
  if (const UT_STATUS status = UT_VerifyOfficerPIN(session.handle(), g_DefaultPin.c_str()); status != UT_OK) {
    return {&KeyUnreachedText(status)};
  }
  if (const UT_STATUS status = UT_VerifyUserPIN(session.handle(), old_pin.c_str()); status != UT_OK) {
    return UserPinFailure(status, texts::kOldPinIncorrect);
  }
  if (UT_ChangeUserPIN(session.handle(), old_pin.c_str(), new_pin.c_str()) != UT_OK) return {&texts::kChangePinFail};
  if (const UT_STATUS status = UT_UnblockUserPIN(session.handle(), g_DefaultPin.c_str(), new_pin.c_str());
      status != UT_OK) {
    return {&KeyUnreachedText(status)};
  }
  return {};
}

// Only an old PIN the key refused counts; where the third erases, the second warns of it.
void TellChangeFailure(KeyJobWindow& window, const StepsOutcome& outcome, ThirdWrongOldPin third) {
  if (!outcome.pin_refused) return Show(window, *outcome.failure);
  ++g_nChangeFailures;
  const bool erases_next = third == ThirdWrongOldPin::kEraseAndEnd && g_nChangeFailures == kMaxChangeFailures;
  ShowRefusal(window, *outcome.failure, erases_next ? RefusalWarning::kLastTry : RefusalWarning::kNone);
}

}  // namespace

PinCheck LoginWithPin(KeyJobWindow& window, const std::string& reader, const std::string& pin,
                      OfficerPinMismatch mismatch, RefusalWarning warning) {
  StepsOutcome outcome;
  {
    TokenSession session;
    if (const texts::Triple* unreached = OpenOn(session, reader)) {
      outcome.failure = unreached;
    } else {
      outcome = VerifyAndRefreshUserPin(session, pin, mismatch);
      const bool closed = session.Close();
      if (!outcome.failure && !closed) outcome.failure = &texts::kFindKeyFail;
    }
  }
  if (!outcome.failure) {
    g_RememberedUserPin.Set(pin);
    return PinCheck::kAccepted;
  }
  LeaveAutoStart();
  if (!outcome.pin_refused) {
    Show(window, *outcome.failure);
    return PinCheck::kNotChecked;
  }
  ShowRefusal(window, *outcome.failure, warning);
  return PinCheck::kRefused;
}

void ChangeUserPin(KeyJobWindow& window, const std::string& old_pin, const std::string& new_pin,
                   const std::string& confirm_pin, ThirdWrongOldPin third) {
  if (state::g_szReader.empty()) return Show(window, KeyUnreachedText(UT_OK));
  if (const texts::Triple* refused = CheckChangeFields(old_pin, new_pin, confirm_pin)) return Show(window, *refused);
  window.EnableActionButtons(false);
  TokenSession session;
  if (const texts::Triple* unreached = OpenOn(session, state::g_szReader)) {
    Show(window, *unreached);
    window.EnableActionButtons(true);
    return;
  }
  if (const StepsOutcome outcome = ChangeOnKey(session, old_pin, new_pin); outcome.failure) {
    TellChangeFailure(window, outcome, third);
    window.EnableActionButtons(true);
    session.Close();  // the erase below opens a connection of its own
    if (g_nChangeFailures > kMaxChangeFailures) {
      if (third == ThirdWrongOldPin::kEraseAndEnd) EraseKeyToFactory(window, state::g_szReader);
      window.ExitClient();
    }
    return;
  }
  // The PIN is changed: a failed end or disconnect is told and changes nothing.
  if (!session.Close()) Show(window, texts::kFindKeyFail);
  Show(window, texts::kChangePinDone);
  window.EnableActionButtons(true);
  g_nChangeFailures = 0;
}

int ChangeFailureCount() { return g_nChangeFailures; }

void ResetChangeFailureCount() { g_nChangeFailures = 0; }

bool EraseKeyToFactory(KeyJobWindow& window, const std::string& reader) {
  const texts::Triple* failure = nullptr;
  bool closed = true;
  {
    TokenSession session;
    failure = OpenOn(session, reader);
    if (!failure && UT_Erase(session.handle(), g_DefaultPin.c_str()) != UT_OK) failure = &texts::kEraseKeyFail;
    if (!failure && UT_Format(session.handle(), kKeyLabel, g_DefaultPin.c_str(), g_DefaultPin.c_str(), kPinRetries,
                              kPinRetries) != UT_OK) {
      failure = &texts::kFormatKeyFail;
    }
    closed = session.Close();
  }
  if (failure) {
    Show(window, *failure);
    return false;
  }
  // The key is blank now: the PIN remembered from the login no longer opens it.
  g_RememberedUserPin.Wipe();
  if (!closed) Show(window, texts::kFindKeyFail);
  return true;
}

bool AnswerChallenge(KeyJobWindow& window, const std::string& reader) {
  const texts::Triple* failure = nullptr;
  {
    TokenSession session;
    std::uint8_t output[kDesOutputSize] = {};
    std::uint32_t output_length = kDesOutputSize;
    const std::string& challenge = g_szChallenge;
    failure = OpenOn(session, reader);
    if (failure) {
      // told below; g_szResponse keeps what it held
    } else if (challenge.size() > kDesOutputSize ||
               UT_DESCrypt(session.handle(), kDesKeyId, kDesEncrypt,
                           reinterpret_cast<const std::uint8_t*>(challenge.data()),
                           static_cast<std::uint32_t>(challenge.size()), output, &output_length) != UT_OK ||
               output_length > kDesOutputSize) {
      failure = &texts::kGetKeyDataFail;
    } else {
      g_szResponse = base::Hex({output, output_length}, base::HexCase::kLower).substr(0, kResponseMax);
      if (!session.Close()) failure = &texts::kFindKeyFail;
    }
  }
  if (failure) Show(window, *failure);
  return failure == nullptr;
}

}  // namespace vexakey::key