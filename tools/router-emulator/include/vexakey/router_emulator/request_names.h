// The requests the router answers, by the names the script and the log use.
#pragma once

#include <optional>
#include <string_view>

namespace vexakey::router_emulator {

enum class RequestName {
  kStart,          // usbStartConnection.htm
  kResponse,       // usbResponse.htm answering a connect challenge
  kStolenReport,   // usbResponse.htm with stolenaction
  kStop,           // usbStopConnection.htm
  kStopResponse,   // usbResponse.htm answering a stop challenge
  kGetConnStat,    // usbConnectionInfo.htm, cmd=getconnstat
  kEcho,           // usbConnectionInfo.htm, cmd=echo
  kLoadGroupList,  // usbPrivilege.htm, cmd=loadgrouplist
  kLoadUserConf,   // usbPrivilege.htm, cmd=loaduserconf
};

inline constexpr int kRequestNameCount = 9;

std::string_view NameOf(RequestName name);
std::optional<RequestName> RequestNameFrom(std::string_view text);

}  // namespace vexakey::router_emulator