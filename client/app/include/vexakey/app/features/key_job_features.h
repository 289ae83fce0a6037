// The key jobs the dialog runs: PIN login, PIN change, erase, the challenge answer and
// the soft-key login checks.
#pragma once

#include <string>

#include "vexakey/app/features/feature_result.h"
#include "vexakey/key/pin_jobs.h"

namespace vexakey::app {

class KeyJobFeatures {
 public:
  virtual ~KeyJobFeatures() = default;
  // Key jobs on the key in `reader`; they tell their outcome through `window`. The
  // PINs are the caller's to wipe. The login answers kRefused for a PIN the key refused,
  // whose message carries `warning`.
  virtual FeatureResult LoginWithPin(key::KeyJobWindow& window, const std::string& reader,
                                     const std::string& pin, key::RefusalWarning warning) = 0;
  virtual FeatureResult ChangeUserPin(key::KeyJobWindow& window, const std::string& reader,
                                      const std::string& old_pin, const std::string& new_pin,
                                      const std::string& confirm_pin) = 0;
  virtual FeatureResult EraseKeyToFactory(key::KeyJobWindow& window, const std::string& reader) = 0;
  // WM_TOKEN_CHALLENGE: the answer to g_szChallenge into g_szResponse.
  virtual FeatureResult AnswerChallenge(key::KeyJobWindow& window, const std::string& reader) = 0;
  // Page 5: checks the router address, user name and password and hands them to the
  // connect procedure in place of a key's profile.
  virtual FeatureResult SoftKeyLogin(key::KeyJobWindow& window, const std::string& router_ip,
                                     const std::string& user, const std::string& password) = 0;
};

// The key jobs on the token library. The administrator edition takes over keys of
// other installations at login and never erases a key after wrong old PINs.
class ClientKeyJobs final : public KeyJobFeatures {
 public:
  explicit ClientKeyJobs(bool administrator = false) : administrator_(administrator) {}
  FeatureResult LoginWithPin(key::KeyJobWindow& window, const std::string& reader, const std::string& pin,
                             key::RefusalWarning warning) override;
  FeatureResult ChangeUserPin(key::KeyJobWindow& window, const std::string& reader, const std::string& old_pin,
                              const std::string& new_pin, const std::string& confirm_pin) override;
  FeatureResult EraseKeyToFactory(key::KeyJobWindow& window, const std::string& reader) override;
  FeatureResult AnswerChallenge(key::KeyJobWindow& window, const std::string& reader) override;
  FeatureResult SoftKeyLogin(key::KeyJobWindow& window, const std::string& router_ip, const std::string& user,
                             const std::string& password) override;

 private:
  bool administrator_;
};

}  // namespace vexakey::app