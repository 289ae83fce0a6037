// One pass of a privilege request: up to three getweb runs of the same command on one
// port, and what the wait for getweb tells on the last of them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "vexakey/provision/provision_message.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/web_request_runner.h"

namespace vexakey::platform {
class Launcher;
}

namespace vexakey::provision {

// How the requests reach the router: getweb (found in the tools folder, with its trust
// file) is started in the work folder, which holds its log and the reply files.
struct RouterLink {
  platform::Launcher& launcher;
  std::filesystem::path work_folder;
  NoticeSink notice;  // may be empty
};

// Where the privilege dialogue stands: the port in use and the protocol version. A group
// list fetch starts at "443" and "2"; the user configuration goes on from where the
// group list fetch ended.
struct RouterSession {
  std::string port = "443";
  std::string version = "2";
};

inline constexpr std::string_view kFirstPort = "443";
inline constexpr std::string_view kSecondPort = "10443";

// Pauses 500 ms, then tries the command up to three times (each: start, pause 1000 ms,
// wait with a time-out of 45 s as try n of 3, delete the log) until a try sees the reply
// saved. After a third failed try the notice tells what the wait found: no log at all,
// or, on port 10443 only, a log that never showed the reply; unless a try of the pass
// was refused its login (the result's login_refused), which the fetch reports instead.
router::RunResult RunPrivilegePass(router::WebRequestRunner& runner, const router::GetwebCommand& command,
                                   std::string_view port, const NoticeSink& notice);

}  // namespace vexakey::provision
