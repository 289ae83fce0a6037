// The values an installation of the tunnel policy puts into the tools' command lines,
// derived from the router's reply and checked first: each of them reaches a command
// line, so one that could change what a command does is refused.
#pragma once

#include <optional>
#include <string>

#include "vexakey/router/router_values.h"

namespace vexakey::tunnel {

// The router's values for one tunnel. The router address may be replaced by its
// dotted form during an installation (see ApplyIpsecPolicy); the caller keeps that.
struct TunnelParameters {
  std::string local_ip;        // this PC's address in use
  std::string router_address;  // the router's WAN address in use: dotted or a host name
  std::string secure_subnet;   // "network/prefix"
  std::string ike;             // "encryption-hash-group-rest"
  std::string esp;             // "encryption-authentication-third-rest"
  std::string psk;             // the preshared key
};

struct IpsecValues {
  IpsecValues() = default;
  IpsecValues(const IpsecValues&) = default;
  IpsecValues& operator=(const IpsecValues&) = default;
  ~IpsecValues();  // wipes the key

  std::string local_ip;
  std::string router_address;
  router::SecureSubnet subnet;  // network address, prefix length, netmask
  router::IkeProposal ike;      // encryption, hash and group (strongSwan's name, or the tools' number)
  router::EspProposal esp;      // encryption, authentication and, for strongSwan, the PFS group
  std::string psk;
};

// The values, or nothing when one of them fails its check: the local address is a
// dotted IPv4 address, the router address dotted or a host name, the secure subnet a
// network address and prefix length, the proposals four fields whose used ones are
// letters, digits, '.' and '_', the key printable without blank, quote or backslash.
std::optional<IpsecValues> DeriveIpsecValues(const TunnelParameters& tunnel);

}  // namespace vexakey::tunnel
