#include "vexakey/key/key_state.h"

#include <algorithm>

#include "vexakey/state/program_state.h"

namespace vexakey::key {

profile::AccountProfile g_AccountProfile;
std::string g_szKeySerial;
std::atomic<bool> g_bProfileLoaded{false};
std::string g_szChallenge;
std::string g_szResponse;
SecretText g_RememberedUserPin;
SecretText g_DefaultPin;
AccessCode g_AccessCode;
int g_nLoginFailures = 0;
int g_nKeyErased = 0;

void AccessCode::Set(std::string_view text) {
  // Without the wipe, a text shorter than the last one would leave the old tail in place.
  Wipe();
  const std::size_t length = std::min(text.size(), bytes_.size());
  std::copy_n(text.begin(), length, bytes_.begin());
}

void AccessCode::Wipe() { state::WipeBytes(bytes_); }

}  // namespace vexakey::key