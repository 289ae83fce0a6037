// A real tunnel between network namespaces, for the tests labelled "tunnel" and the
// tunnel benchmark: a client namespace, a router namespace and a LAN namespace, joined
// by veth pairs:
//
//   client 10.77.1.2 wan0 <--> wan0 10.77.1.1  router  10.77.2.1 lan0 <--> lan0 10.77.2.5 LAN
//
// The router forwards, but its firewall (nftables) lets nothing in clear from its WAN
// side reach its LAN side: neither forwarded to the LAN nor delivered to its own LAN
// address, where the emulator's state service listens. Only decrypted traffic (on
// charon's TUN device ipsec0 with kernel-libipsec, or marked by the kernel's IPsec)
// gets there. Named counters tell what crossed.
//
// The process that prepares the world moves itself into the client namespace (before
// it starts any thread), so the client it runs, in process or as a program, is a host
// in that namespace. Needs root, iproute2, nftables and strongSwan.
#pragma once

#include <map>
#include <string>

namespace e2e {

inline constexpr const char* kClientAddress = "10.77.1.2";
inline constexpr const char* kRouterWan = "10.77.1.1";
inline constexpr const char* kRouterLan = "10.77.2.1";
inline constexpr const char* kSecureSubnet = "10.77.2.0/24";

class TunnelWorld {
 public:
  // Builds the namespaces and the firewall and enters the client namespace; "" when
  // done, else why the world cannot be had here (the tests then skip with it).
  static std::string Prepare();
  // Deletes the namespaces.
  static void Finish();
  // Why Prepare did not work; "" when it did.
  static const std::string& SkipReason();
  static const std::string& RouterNamespace();

  // The firewall's counters by name: "tunnel_in" (decrypted packets from the client to
  // the router's LAN side), "clear_wan_to_lan" (packets from the WAN side to the LAN side
  // dropped for coming in clear), "esp_in_udp" (ESP in UDP arriving at the router).
  static std::map<std::string, long> Counters();
};

}  // namespace e2e
