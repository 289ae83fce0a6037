// The key's side of provisioning: its serial for the requests, the profile a group
// page's export makes, and the write of that profile and the access code to the key.
//
// These run the key jobs of client/key, which work on the program-wide reader, profile,
// access code and PINs: one provisioning step at a time. The jobs also show their own
// failures through the dialog when one is set; the message is returned as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vexakey/profile/account_profile.h"
#include "vexakey/provision/provision_inputs.h"
#include "vexakey/provision/provision_message.h"
#include "vexakey/provision/user_conf_fetch.h"
#include "vexakey/router/privilege_replies.h"

namespace vexakey::provision {

struct KeySerialResult {
  Outcome outcome = Outcome::kKeyFailed;
  std::optional<Message> message;
  std::string serial;  // 16 upper-case hexadecimal digits
};

// The serial of the key in `reader`.
KeySerialResult ReadSerialOfKey(const std::string& reader);

// The profile of a provisioned key: the router login, the reply's four router addresses
// (empty where the reply gave none), its protocol version and group name, then the
// page's host name, MAC binding, SSL port and WINS server, and the reply's certificate.
profile::AccountProfile ProvisionedProfile(const RouterLogin& login, const router::UserConfReply& reply,
                                  const GroupPageValues& page);

struct KeyWriteResult {
  Outcome outcome = Outcome::kKeyFailed;
  std::optional<Message> message;
};

// Erases the key in `reader`, formats it with the default PIN as officer PIN and
// `user_pin` as user PIN, and writes `profile` as its record and the first 16 bytes of
// `access_code` as its DES key. The program-wide profile and access code are wiped
// afterwards; `user_pin` stays remembered for the next key, as a PIN login leaves it.
KeyWriteResult WriteProfileToKey(const std::string& reader, const profile::AccountProfile& profile,
                                 std::string_view access_code, std::string_view user_pin);

}  // namespace vexakey::provision
