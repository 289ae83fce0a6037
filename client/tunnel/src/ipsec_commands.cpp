#include "vexakey/tunnel/ipsec_commands.h"

#include <initializer_list>

namespace vexakey::tunnel {

namespace {

// The pattern with each "%s" or "%d" replaced by the next value, in order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::size_t size = pattern.size();
  for (const std::string_view value : values) size += value.size();
  std::string text;
  text.reserve(size);  // one buffer: no stray copies of the key are left behind by growth
  const std::string_view* next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool placeholder =
        pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd');
    if (placeholder && next != values.end()) {
      text += *next++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

constexpr std::string_view kSetIpsecAddPolicy =
    "%s -f %s/%s=0 -t \"%s\" -1s %s-%s-%d -n ESP[%s,%s]3600SP1INPASS -1p -a P:\"%s\" -w REG -p To_Router "
    "-r RouterToMe -y";
constexpr std::string_view kSetIpsecUnassign = "%s -w REG -p To_Router -y";
constexpr std::string_view kSetIpsecDelete = "%s -w REG -p To_Router -o";
constexpr std::string_view kSetIpsecAssign = "%s -w REG -p To_Router -x";
constexpr std::string_view kSetIpsecRouterToMe =
    "%s -f %s/%s=%s/255.255.255.255 -t \"%s\" -1s %s-%s-%d -n ESP[%s,%s]3600SP1INPASS -1p -a P:\"%s\" -w REG "
    "-p To_Router -r RouterToMe -x";
constexpr std::string_view kSetIpsecMeToRouter =
    "%s -f %s/255.255.255.255=%s/%s -t \"%s\" -1s %s-%s-%d -n ESP[%s,%s]3600SP1INPASS -1p -a P:\"%s\" -w REG "
    "-p To_Router -r MeToRouter -x";

constexpr std::string_view kConsecDeleteDynamic = "%s delete rule name=all type=dynamic";
constexpr std::string_view kConsecAddTunnel =
    "%s add rule name=To_Router endpoint1=%s endpoint2=%s/%d action=requireinrequireout mode=tunnel enable=yes "
    "profile=any type=dynamic localtunnelendpoint=%s remotetunnelendpoint=%s protocol=any auth1=computerpsk "
    "auth1psk=%s";

}  // namespace

std::vector<std::string> SetIpsecInstallCommands(std::string_view tool, const IpsecValues& v) {
  const std::string group = std::to_string(v.ike.dh_group);
  const std::string_view network = v.subnet.network;
  const std::string_view netmask = v.subnet.netmask;
  return {
      Fill(kSetIpsecAddPolicy, {tool, network, netmask, v.local_ip, v.ike.encryption, v.ike.hash, group,
                                v.esp.encryption, v.esp.authentication, v.psk}),
      Fill(kSetIpsecUnassign, {tool}),
      Fill(kSetIpsecDelete, {tool}),
      Fill(kSetIpsecRouterToMe, {tool, network, netmask, v.local_ip, v.local_ip, v.ike.encryption, v.ike.hash, group,
                                 v.esp.encryption, v.esp.authentication, v.psk}),
      Fill(kSetIpsecMeToRouter, {tool, v.local_ip, network, netmask, v.router_address, v.ike.encryption, v.ike.hash,
                                 group, v.esp.encryption, v.esp.authentication, v.psk}),
      Fill(kSetIpsecUnassign, {tool}),
      Fill(kSetIpsecAssign, {tool}),
  };
}

std::vector<std::string> SetIpsecRemoveCommands(std::string_view tool) {
  return {Fill(kSetIpsecUnassign, {tool}), Fill(kSetIpsecDelete, {tool})};
}

std::vector<std::string> ConsecInstallCommands(std::string_view tool, const IpsecValues& v) {
  const std::string prefix = std::to_string(v.subnet.prefix_length);
  return {
      Fill(kConsecDeleteDynamic, {tool}),
      Fill(kConsecAddTunnel, {tool, v.local_ip, v.subnet.network, prefix, v.local_ip, v.router_address, v.psk}),
  };
}

std::vector<std::string> ConsecRemoveCommands(std::string_view tool) { return {Fill(kConsecDeleteDynamic, {tool})}; }

}  // namespace vexakey::tunnel
