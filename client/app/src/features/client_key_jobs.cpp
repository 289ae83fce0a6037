// The key jobs on the token library and the soft-key login checks.
#include "vexakey/app/features/key_job_features.h"
#include "vexakey/key/soft_key.h"
#include "vexakey/state/program_state.h"
#include "feature_outcome.h"

namespace client {

FeatureResult ClientKeyJobs::LoginWithPin(vexakey::KeyJobWindow& window, const std::string& reader,
                                          const std::string& pin, vexakey::RefusalWarning warning) {
  const auto mismatch = administrator_ ? vexakey::OfficerPinMismatch::kResetKey : vexakey::OfficerPinMismatch::kFail;
  switch (vexakey::LoginWithPin(window, reader, pin, mismatch, warning)) {
    case vexakey::PinCheck::kAccepted:
      return FeatureResult::kSuccess;
    case vexakey::PinCheck::kRefused:
      return FeatureResult::kRefused;
    case vexakey::PinCheck::kNotChecked:
      break;
  }
  return FeatureResult::kFailure;
}

FeatureResult ClientKeyJobs::ChangeUserPin(vexakey::KeyJobWindow& window, const std::string&,
                                           const std::string& old_pin, const std::string& new_pin,
                                           const std::string& confirm_pin) {
  // The change works on the reader in use (g_szReader), which the Change button set.
  vexakey::ChangeUserPin(window, old_pin, new_pin, confirm_pin,
                         administrator_ ? vexakey::ThirdWrongOldPin::kEnd : vexakey::ThirdWrongOldPin::kEraseAndEnd);
  return FeatureResult::kSuccess;
}

FeatureResult ClientKeyJobs::EraseKeyToFactory(vexakey::KeyJobWindow& window, const std::string& reader) {
  return ResultOf(vexakey::EraseKeyToFactory(window, reader));
}

FeatureResult ClientKeyJobs::AnswerChallenge(vexakey::KeyJobWindow& window, const std::string& reader) {
  return ResultOf(vexakey::AnswerChallenge(window, reader));
}

FeatureResult ClientKeyJobs::SoftKeyLogin(vexakey::KeyJobWindow& window, const std::string& router_ip,
                                          const std::string& user, const std::string& password) {
  const std::string refusal = vexakey::CheckSoftKeyLogin(router_ip, user, password, g_nLanguage);
  if (refusal.empty()) return FeatureResult::kSuccess;
  window.ShowKeyMessage(refusal);
  return FeatureResult::kFailure;
}

}  // namespace client
