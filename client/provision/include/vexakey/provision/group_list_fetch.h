// The group list: the router's group accounts a key can be provisioned for
// (usbPrivilege.htm, cmd=loadgrouplist).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/provision/privilege_pass.h"
#include "vexakey/provision/provision_inputs.h"
#include "vexakey/provision/provision_message.h"

namespace vexakey::provision {

struct GroupListResult {
  Outcome outcome = Outcome::kNoAnswer;
  std::optional<Message> message;   // none for kDone and for a router that never answered
  std::vector<std::string> groups;  // in reply order, "softkey" left out
  RouterSession session;            // where the fetch ended; the user configuration goes on from here
};

// Checks the login, then asks on port 443 and, after three failed tries there, on port
// 10443. The request offers protocol version "2"; a router that refuses it naming
// version "1" is asked again with "1" on the same port. `key_serial` is the serial of
// the key being provisioned. A router that refused the login (HTTP 401) on either port
// and answered on neither ends the fetch refused, with the message that says so.
GroupListResult FetchGroupList(const RouterLink& link, const RouterLogin& login, std::string_view key_serial);

}  // namespace vexakey::provision
