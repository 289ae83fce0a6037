// The "linux" class's tunnel as a swanctl connection: IKEv1 main mode with the preshared
// key between this PC and the router, an ESP tunnel between this PC's address and the
// secure subnet, the proposals and lifetimes taken from the router's IKE and ESP texts.
//
// Mapping of the texts (fields as ipsec_values.h splits them, compared in lower case):
//  - encryption: "des", "3des", "aes" (AES-128), "aes128", "aes192", "aes256";
//  - hash and authentication: "md5", "sha" or "sha1", "sha256", "sha384", "sha512";
//  - IKE Diffie-Hellman group: as the group text names it (proposal_groups.h: modp768
//    to modp8192, ecp256, ecp384, ecp521, curve25519, or "groupN"/"dhN" by the IKE group
//    number); a text that names none gets modp1024 when it holds "1024", else modp768;
//  - ESP third field: "", "none", "nopfs", "no", "off" or "0" mean no perfect forward
//    secrecy; anything else asks for it, its group read as the IKE group is;
//  - lifetimes: the leading decimal number of the IKE and ESP rest fields, in seconds
//    (60 to 604800; default 28800 for IKE, 3600 for ESP); rekeying starts at nine
//    tenths of it, so the SA ends at the lifetime the router named.
// NAT traversal is allowed (charon detects it, the router may force it). The preshared
// key goes into the file as hexadecimal, which no quoting rule of the format can touch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vexakey/tunnel/ipsec_values.h"

namespace vexakey::tunnel {

// The name of the connection, its child and (with "ike-" before it) its secret.
inline constexpr std::string_view kSwanctlConnection = "vexakey";

// The strongSwan proposal parts of one IKE or ESP text.
struct SwanctlProposals {
  std::string ike;  // "3des-sha1-modp1024"
  std::string esp;  // "3des-sha1-modp1024", or "3des-sha1" without PFS
  int ike_lifetime = 28800;
  int esp_lifetime = 3600;
};

// Nothing when an algorithm has no strongSwan name here.
std::optional<SwanctlProposals> MapProposals(const IpsecValues& values);

// The whole connection file, or nothing when the proposals do not map or an address is
// not dotted (the caller resolves a router name first).
std::optional<std::string> SwanctlConnectionText(const IpsecValues& values);

// A file with no connection and no secret: loaded, it takes the client's away.
std::string SwanctlEmptyText();

}  // namespace vexakey::tunnel
