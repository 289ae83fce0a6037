// The tunnel of the IPsec policy tests and the command lines it must give, written out
// by hand from the command patterns of the policy tools (not built by the code under
// test).
#pragma once

#include <string>
#include <vector>

#include "vexakey/tunnel/ipsec_values.h"

namespace ipsec_test {

inline constexpr char kPsk[] = "u8Kp-3vQx!Lw27zR";

inline vexakey::tunnel::TunnelParameters Tunnel() {
  return {.local_ip = "192.168.1.10",
          .router_address = "203.0.113.5",
          .secure_subnet = "10.1.0.0/16",
          .ike = "3des-sha1-modp1024-28800",
          .esp = "des-md5-nopfs-3600",
          .psk = kPsk};
}

// "2000" and "xp".
inline const std::vector<std::string> kSetIpsecInstall = {
    "SetIPSec -f 10.1.0.0/255.255.0.0=0 -t \"192.168.1.10\" -1s 3des-sha1-2 -n ESP[des,md5]3600SP1INPASS -1p "
    "-a P:\"u8Kp-3vQx!Lw27zR\" -w REG -p To_Router -r RouterToMe -y",
    "SetIPSec -w REG -p To_Router -y",
    "SetIPSec -w REG -p To_Router -o",
    "SetIPSec -f 10.1.0.0/255.255.0.0=192.168.1.10/255.255.255.255 -t \"192.168.1.10\" -1s 3des-sha1-2 "
    "-n ESP[des,md5]3600SP1INPASS -1p -a P:\"u8Kp-3vQx!Lw27zR\" -w REG -p To_Router -r RouterToMe -x",
    "SetIPSec -f 192.168.1.10/255.255.255.255=10.1.0.0/255.255.0.0 -t \"203.0.113.5\" -1s 3des-sha1-2 "
    "-n ESP[des,md5]3600SP1INPASS -1p -a P:\"u8Kp-3vQx!Lw27zR\" -w REG -p To_Router -r MeToRouter -x",
    "SetIPSec -w REG -p To_Router -y",
    "SetIPSec -w REG -p To_Router -x",
};
inline const std::vector<std::string> kSetIpsecRemove = {
    "SetIPSec -w REG -p To_Router -y",
    "SetIPSec -w REG -p To_Router -o",
};

// "vista".
inline const std::vector<std::string> kConsecInstall = {
    "netsh advfirewall consec delete rule name=all type=dynamic",
    "netsh advfirewall consec add rule name=To_Router endpoint1=192.168.1.10 endpoint2=10.1.0.0/16 "
    "action=requireinrequireout mode=tunnel enable=yes profile=any type=dynamic localtunnelendpoint=192.168.1.10 "
    "remotetunnelendpoint=203.0.113.5 protocol=any auth1=computerpsk auth1psk=u8Kp-3vQx!Lw27zR",
};
inline const std::vector<std::string> kConsecRemove = {
    "netsh advfirewall consec delete rule name=all type=dynamic",
};

}  // namespace ipsec_test
