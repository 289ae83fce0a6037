#include "client/key/pin_jobs.h"

#include <cstdint>

#include "client/key/key_profile_jobs.h"
#include "client/key/key_state.h"
#include "client/key/token_session.h"
#include "client/state/program_state.h"
#include "client/texts/key_messages.h"
#include "hex_text.h"

namespace vexakey {

namespace texts = client::texts;

namespace {

constexpr int kMaxChangeFailures = 2;  // one more erases the key
constexpr std::uint32_t kDesEncrypt = 1;
constexpr std::size_t kDesOutputSize = 128;

int g_nChangeFailures = 0;

void Show(KeyJobWindow& window, const texts::Triple& text) {
  window.ShowKeyMessage(texts::Pick(text, client::g_nLanguage));
}

// A failed login ends automatic mode: the next start is by hand.
void LeaveAutoStart() {
  if (client::g_szCmdLine.Get().find("-A") != std::string::npos) client::g_szCmdLine.Clear();
}

// The administrator edition takes over a key whose officer PIN is not the default one
// (a key of another installation) by resetting it to the factory state.
bool OfficerPinAccepted(TokenSession& session, OfficerPinMismatch mismatch) {
  if (UT_VerifyOfficerPIN(session.handle(), g_DefaultPin.c_str()) == UT_OK) return true;
  if (mismatch == OfficerPinMismatch::kFail) return false;
  UT_Erase(session.handle(), g_DefaultPin.c_str());
  UT_Format(session.handle(), kKeyLabel, g_DefaultPin.c_str(), g_DefaultPin.c_str(), kPinRetries, kPinRetries);
  return UT_VerifyOfficerPIN(session.handle(), g_DefaultPin.c_str()) == UT_OK;
}

// The login's token steps; the failure's text, or null.
const texts::Triple* VerifyAndRefreshUserPin(TokenSession& session, const std::string& pin,
                                             OfficerPinMismatch mismatch) {
  if (!OfficerPinAccepted(session, mismatch)) return &texts::kFindKeyFail;
  if (pin.empty()) return &texts::kInputPin;
  // A wrong PIN and a blocked one read the same to the user.
  if (UT_VerifyUserPIN(session.handle(), pin.c_str()) != UT_OK) return &texts::kPinIncorrect;
  // Writes the same PIN again with a fresh retry counter: every login restores the tries.
  if (UT_UnblockUserPIN(session.handle(), g_DefaultPin.c_str(), pin.c_str()) != UT_OK) return &texts::kFindKeyFail;
  return nullptr;
}

const texts::Triple* CheckChangeFields(const std::string& old_pin, const std::string& new_pin,
                                       const std::string& confirm_pin) {
  if (old_pin.empty()) return &texts::kInputOldPin;
  if (new_pin.empty()) return &texts::kInputNewPin;
  if (confirm_pin.empty()) return &texts::kInputConfirmPin;
  if (new_pin != confirm_pin) return &texts::kPinsDiffer;
  return nullptr;
}

// The change's token steps after the connect; the failure's text, or null.
const texts::Triple* ChangeOnKey(TokenSession& session, const std::string& old_pin, const std::string& new_pin) {
  if (UT_VerifyOfficerPIN(session.handle(), g_DefaultPin.c_str()) != UT_OK) return &texts::kFindKeyFail;
  if (UT_VerifyUserPIN(session.handle(), old_pin.c_str()) != UT_OK) {
    ++g_nChangeFailures;
    return &texts::kOldPinIncorrect;
  }
  if (UT_ChangeUserPIN(session.handle(), old_pin.c_str(), new_pin.c_str()) != UT_OK) return &texts::kChangePinFail;
  if (UT_UnblockUserPIN(session.handle(), g_DefaultPin.c_str(), new_pin.c_str()) != UT_OK) {
    return &texts::kFindKeyFail;
  }
  return nullptr;
}

}  // namespace

bool LoginWithPin(KeyJobWindow& window, const std::string& reader, const std::string& pin,
                  OfficerPinMismatch mismatch) {
  const texts::Triple* failure = nullptr;
  {
    TokenSession session;
    if (reader.empty() || !session.Open(reader)) {
      failure = &texts::kFindKeyFail;
    } else {
      failure = VerifyAndRefreshUserPin(session, pin, mismatch);
      const bool closed = session.Close();
      if (!failure && !closed) failure = &texts::kFindKeyFail;
    }
  }
  if (failure) {
    LeaveAutoStart();
    Show(window, *failure);
    return false;
  }
  g_RememberedUserPin.Set(pin);
  return true;
}

void ChangeUserPin(KeyJobWindow& window, const std::string& old_pin, const std::string& new_pin,
                   const std::string& confirm_pin, ThirdWrongOldPin third) {
  if (client::g_szReader.empty()) return Show(window, texts::kFindKeyFail);
  if (const texts::Triple* refused = CheckChangeFields(old_pin, new_pin, confirm_pin)) return Show(window, *refused);
  window.EnableActionButtons(false);
  TokenSession session;
  if (!session.Open(client::g_szReader)) {
    Show(window, texts::kFindKeyFail);
    window.EnableActionButtons(true);
    return;
  }
  if (const texts::Triple* failure = ChangeOnKey(session, old_pin, new_pin)) {
    Show(window, *failure);
    window.EnableActionButtons(true);
    session.Close();  // the erase below opens a connection of its own
    if (g_nChangeFailures > kMaxChangeFailures) {
      if (third == ThirdWrongOldPin::kEraseAndEnd) EraseKeyToFactory(window, client::g_szReader);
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
    if (reader.empty() || !session.Open(reader)) {
      failure = &texts::kFindKeyFail;
    } else if (UT_Erase(session.handle(), g_DefaultPin.c_str()) != UT_OK) {
      failure = &texts::kEraseKeyFail;
    } else if (UT_Format(session.handle(), kKeyLabel, g_DefaultPin.c_str(), g_DefaultPin.c_str(), kPinRetries,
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
    if (reader.empty() || !session.Open(reader)) {
      failure = &texts::kFindKeyFail;
    } else if (challenge.size() > kDesOutputSize ||
               UT_DESCrypt(session.handle(), kDesKeyId, kDesEncrypt, reinterpret_cast<const std::uint8_t*>(challenge.data()),
                           static_cast<std::uint32_t>(challenge.size()), output, &output_length) != UT_OK ||
               output_length > kDesOutputSize) {
      failure = &texts::kGetKeyDataFail;
    } else {
      g_szResponse = ToLowerHex({output, output_length}).substr(0, kResponseMax);
      if (!session.Close()) failure = &texts::kFindKeyFail;
    }
  }
  if (failure) Show(window, *failure);
  return failure == nullptr;
}

}  // namespace vexakey
