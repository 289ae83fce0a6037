// The key jobs on the token library and the soft-key login checks.
#include "feature_outcome.h"
#include "vexakey/app/features/key_job_features.h"
#include "vexakey/key/soft_key.h"
#include "vexakey/state/program_state.h"

namespace vexakey::app {

// The three outcomes stay apart for the caller: an accepted PIN is success, a refused one has its
// own result, and a PIN that could not be checked ends as plain failure.
FeatureResult ClientKeyJobs::LoginWithPin(key::KeyJobWindow& window, const std::string& reader,
                                          const std::string& pin, key::RefusalWarning warning) {
  // The edition decides what an officer PIN mismatch leads to: the administrator edition asks for
  // the key to be reset, the user edition only for a failure.
  const auto mismatch = administrator_ ? key::OfficerPinMismatch::kResetKey : key::OfficerPinMismatch::kFail;
  switch (key::LoginWithPin(window, reader, pin, mismatch, warning)) {
    case key::PinCheck::kAccepted:
      return FeatureResult::kSuccess;
    case key::PinCheck::kRefused:
      return FeatureResult::kRefused;
    case key::PinCheck::kNotChecked:
      break;
  }
  return FeatureResult::kFailure;
}

FeatureResult ClientKeyJobs::ChangeUserPin(key::KeyJobWindow& window, const std::string&,
                                           const std::string& old_pin, const std::string& new_pin,
                                           const std::string& confirm_pin) {
  // The change works on the reader in use (g_szReader), which the Change button set.
  key::ChangeUserPin(window, old_pin, new_pin, confirm_pin,
                         administrator_ ? key::ThirdWrongOldPin::kEnd : key::ThirdWrongOldPin::kEraseAndEnd);
  // Reports success whatever the change came to, so a caller cannot tell from it whether the PIN
  // is now the new one.
  return FeatureResult::kSuccess;
}

FeatureResult ClientKeyJobs::EraseKeyToFactory(key::KeyJobWindow& window, const std::string& reader) {
  return ResultOf(key::EraseKeyToFactory(window, reader));
}

FeatureResult ClientKeyJobs::AnswerChallenge(key::KeyJobWindow& window, const std::string& reader) {
  return ResultOf(key::AnswerChallenge(window, reader));
}

FeatureResult ClientKeyJobs::SoftKeyLogin(key::KeyJobWindow& window, const std::string& router_ip,
                                          const std::string& user, const std::string& password) {
  // An empty text means the login passed; otherwise the text is the reason, already in the user's
  // language, and is shown before failure is returned.
  const std::string refusal = key::CheckSoftKeyLogin(router_ip, user, password, state::g_nLanguage);
  if (refusal.empty()) return FeatureResult::kSuccess;
  window.ShowKeyMessage(refusal);
  return FeatureResult::kFailure;
}

}  // namespace vexakey::app
