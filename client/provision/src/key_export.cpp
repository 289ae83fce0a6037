/*
 * Stands between provisioning and the key jobs, which take their input from globals and leave
 * their failure as text in another. Reading the serial and writing the profile both select the
 * reader, clear that text, run one job and turn a return value other than 1 into a Message.
 * ProvisionedProfile gathers what WriteProfileToKey stores; the access code travels beside it.
 * Because the globals are shared, two calls must not overlap.
 */
#include "vexakey/provision/key_export.h"

#include <initializer_list>

#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/key/secret_text.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::provision {

namespace {

// The key jobs leave their failure in g_szMsgBoxText, in the language in force: which of
// `candidates` it is. The last one stands for a text that matches none.
Message FailureOfKeyJob(std::initializer_list<const texts::Triple*> candidates) {
  const std::string shown = worker::g_szMsgBoxText.Get();
  for (const texts::Triple* candidate : candidates) {
    if (texts::InAnyLanguage(*candidate, shown)) return Message::Of(*candidate);
  }
  // Reads the last element, so the list must not be empty.
  return Message::Of(**(candidates.end() - 1));
}

// Wipes the password before the assignment, which by itself could drop the string with its
// characters still in memory.
void ForgetWrittenSecrets() {
  state::WipeText(key::g_AccountProfile.password);
  key::g_AccountProfile = profile::AccountProfile{};
  key::g_AccessCode.Wipe();
}

}  // namespace

KeySerialResult ReadSerialOfKey(const std::string& reader) {
  state::SetReader(reader);
  // Cleared first, or a text left by an earlier job could be taken for this one's failure.
  worker::g_szMsgBoxText.Set({});
  KeySerialResult result;
  if (key::ReadKeySerial(1) != 1) {
    result.message = FailureOfKeyJob({&texts::kFindKeyFail, &texts::kGetAccountDataFail});
    return result;
  }
  result.outcome = Outcome::kDone;
  result.serial = key::g_szKeySerial;
  return result;
}

profile::AccountProfile ProvisionedProfile(const RouterLogin& login, const router::UserConfReply& reply,
                                  const GroupPageValues& page) {
  profile::AccountProfile profile;
  profile.user_name = login.user_name;
  profile.password = login.password;
  for (std::size_t i = 0; i < reply.server_addresses.size(); ++i) profile.router_address[i] = reply.server_addresses[i];
  profile.version = reply.version.value_or("");
  // The router's spelling of the group, not the page's.
  profile.group_name = reply.group_name;
  profile.host_name = page.host_name;
  profile.mac_binding_count = page.mac_binding.count;
  profile.mac1 = page.mac_binding.mac1;
  profile.mac2 = page.mac_binding.mac2;
  profile.port = PortText(page.ssl_port);
  profile.wins_server = WinsText(page.wins_server);
  profile.server_certificate = reply.certificate;
  return profile;
}

KeyWriteResult WriteProfileToKey(const std::string& reader, const profile::AccountProfile& profile,
                                 std::string_view access_code, std::string_view user_pin) {
  KeyWriteResult result;
  if (user_pin.empty()) {
    result.outcome = Outcome::kInputRefused;
    result.message = Message::Of(texts::kInputPin);
    return result;
  }
  // Copied first: the caller may hand in the remembered PIN itself.
  const key::SecretText pin(user_pin);
  // Set before the write and whatever its outcome; ForgetWrittenSecrets leaves it alone.
  key::g_RememberedUserPin.Set(pin.str());
  if (key::g_DefaultPin.empty()) key::LoadDefaultPin();
  state::SetReader(reader);
  key::g_AccountProfile = profile;
  key::g_AccessCode.Set(access_code);
  worker::g_szMsgBoxText.Set({});
  const int written = key::WriteKeyProfile();
  // Comes before the result is tested, so that success and failure both clear the globals.
  ForgetWrittenSecrets();
  if (written != 1) {
    result.message = FailureOfKeyJob({&texts::kFindKeyFail, &texts::kFormatKeyFail, &texts::kStoreAccountDataFail});
    return result;
  }
  result.outcome = Outcome::kDone;
  return result;
}

}  // namespace vexakey::provision
