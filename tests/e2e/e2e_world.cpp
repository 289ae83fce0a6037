/*
 * Supplies both sides of a login from the same constants: the emulator's configuration and the
 * profile written to the key, so the two agree. Provisioning passes its input through the key
 * library's global state, which it clears again afterwards.
 */
#include "e2e_world.h"

#include <sstream>

#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_profile_jobs.h"
#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace e2e {

std::string RouterConfig() {
  return std::string("admin admin ") + kRouterPassword + "\ngroup Sales\nkey " + kSerial + " " + kAccessCode +
         " Sales\npsk " + kPsk + "\n";
}

std::string ProvisionKey(const std::string& reader, const std::string& router_address,
                         const std::string& certificate) {
  vexakey::state::SetReader(reader);
  vexakey::key::LoadDefaultPin();
  vexakey::profile::AccountProfile profile;
  profile.user_name = "admin";
  profile.password = kRouterPassword;
  profile.router_address[0] = router_address;
  profile.version = "2";
  profile.group_name = "Sales";
  profile.host_name = "alice";
  profile.server_certificate = certificate;
  vexakey::key::g_AccountProfile = profile;
  vexakey::key::g_RememberedUserPin.Set(kUserPin);
  vexakey::key::g_AccessCode.Set(kAccessCode);
  // Takes no arguments: the reader, PIN, profile and access code must all be set by now. Only a
  // result of 1 counts as success.
  const bool written = vexakey::key::WriteKeyProfile() == 1;
  // Cleared on failure too, so a client window later opened in this process does not start with
  // these values.
  vexakey::key::g_AccountProfile = {};
  vexakey::key::g_RememberedUserPin.Wipe();
  vexakey::key::g_AccessCode.Wipe();
  vexakey::state::SetReader("");  // the client finds the key itself
  return written ? "" : vexakey::worker::g_szMsgBoxText.Get();
}

int CountRequests(const std::string& router_log, const std::string& name) {
  std::istringstream log(router_log);
  int count = 0;
  for (std::string line; std::getline(log, line);) {
    // The space and the '#' delimit the name: "stop" matches " stop#1" but not " stopresponse#1".
    if (line.find(" " + name + "#") != std::string::npos) ++count;  // "[time] <client> start#1 usbsn=..."
  }
  return count;
}

}  // namespace e2e
