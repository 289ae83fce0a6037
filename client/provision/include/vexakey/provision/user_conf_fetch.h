// The user configuration of a group account (usbPrivilege.htm, cmd=loaduserconf): the
// access code, router addresses and certificate text that a key of the group carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vexakey/provision/privilege_pass.h"
#include "vexakey/provision/provision_inputs.h"
#include "vexakey/provision/provision_message.h"
#include "vexakey/router/privilege_replies.h"

namespace vexakey::provision {

// What the group page collects for one key.
struct GroupPageValues {
  std::string group_name;  // as the group list gave it
  std::string host_name;   // the key user's account name
  MacBindingValues mac_binding;
  SslPort ssl_port = SslPort::k443;  // stored in the profile, not the port the request uses
  WinsAddress wins_server{};
};

struct UserConfResult {
  Outcome outcome = Outcome::kNoAnswer;
  std::optional<Message> message;  // none for kDone and for a router that never answered
  router::UserConfReply reply;     // kDone: the accepted reply; its access code is wiped when it goes
  RouterSession session;           // where the fetch ended
};

// Checks the host name, then asks on the session's port with its version. After three
// failed tries on port 10443 it asks again on 443 (there is no way back from 443). A
// router that refuses version "2" naming "1" is asked again with "1" on the same port.
// The reply file holds the access code and is deleted once read. A router that refused
// the login (HTTP 401) and answered on no port ends the fetch refused, saying so.
UserConfResult FetchUserConf(const RouterLink& link, const RouterLogin& login, const RouterSession& session,
                             std::string_view key_serial, const GroupPageValues& page);

}  // namespace vexakey::provision
