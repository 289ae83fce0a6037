// What a value must look like before it goes into a router URL, a getweb command line
// or, later, an IPsec tool command. Router replies and key profiles are outside input:
// a value that would let them change what a request or command does is refused, and a
// refused reply value counts as a missing field.
//
// Per value:
//  - router address (profile, login page): a dotted IPv4 address or a host name
//    (letters, digits, '-' in dot-separated labels), since the connect procedure
//    resolves the WAN addresses of a profile by name on some systems;
//  - LAN address (lanip), local address (hostip), network address of a secure subnet:
//    a dotted IPv4 address only, four decimal numbers 0-255 without leading zeros;
//  - port: 1 to 65535 in decimal;
//  - user name, password (the URL's authority part, and the soft-key serial): no control
//    character and none of the 17 characters the login pages refuse in a password
//    (` @ ? # ; / " & ~ % ^ \ | { } < >); the user name also no ':', which would move the
//    split between user name and password. A blank is allowed, as the login pages allow
//    it; the command line then quotes the URL;
//  - version, group name, host name (account name), key serial, policy, challenge:
//    query values: no blank, no control character, none of the 17 characters and no
//    '='. Bytes from 0x80 up are allowed (group and host names may be written in any
//    script);
//  - response: lower-case hexadecimal digits only (empty in soft-key mode);
//  - MAC text: hexadecimal digits and '-';
//  - OS class: "2000", "xp", "vista", "linux" or "other";
//  - preshared key: printable ASCII without blank, double quote or backslash, not empty
//    (it goes into the IPsec tools' command lines, never into a URL);
//  - IKE and ESP proposals: four fields joined by "-"; the fields that go into the IPsec
//    tools' command lines (encryption and hash or authentication) letters, digits, '.'
//    and '_' only; the rest as query values. The IKE group field and the ESP third field
//    name their Diffie-Hellman group as proposal_groups.h reads them;
//  - secure subnet: a dotted IPv4 address, "/", a prefix length 0 to 32 in decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexakey::router {

bool IsDottedIpv4(std::string_view text);
bool IsRouterHost(std::string_view text);
bool IsPort(std::string_view text);
bool IsUserName(std::string_view text);
bool IsPassword(std::string_view text);
bool IsQueryValue(std::string_view text);
bool IsResponseText(std::string_view text);
bool IsMacText(std::string_view text);
bool IsOsClass(std::string_view text);
bool IsPresharedKey(std::string_view text);

// `text` with every control character replaced by '?', so that it stays on its own line
// (a reply's status and message shown to the user).
std::string ShownText(std::string_view text);
// The server certificate text of a provisioning reply: one X.509 certificate, its DER
// form in base64 on one line, exactly as getweb takes it to pin the router
// (getweb/router_certificate.h). No other text can then reach a key: base64 holds no
// comma, which would end its field of the profile record, and no control character.
bool IsCertificateText(std::string_view text);

// A MAC address as the provisioning page writes it: six two-digit upper-case
// hexadecimal octets joined by '-'.
bool IsProvisioningMac(std::string_view text);

// The secure subnet of a response reply.
struct SecureSubnet {
  std::string network;  // dotted network address
  int prefix_length = 0;
  std::string netmask;  // dotted netmask of the prefix length
};
std::optional<SecureSubnet> ParseSecureSubnet(std::string_view text);

// The dotted netmask of a prefix length 0 to 32; "" outside that range.
std::string NetmaskOfPrefix(int prefix_length);

// The IKE proposal: encryption, hash, Diffie-Hellman group text, rest.
struct IkeProposal {
  std::string encryption;
  std::string hash;
  std::string group_text;
  std::string rest;
  std::string group;  // strongSwan's name of the group the group text names ("modp2048")
  // The group number for the Windows tools, which know groups 1 and 2 only: 2 for
  // modp1024, else 1.
  int dh_group = 1;
};
std::optional<IkeProposal> ParseIkeProposal(std::string_view text);

// The ESP proposal: encryption and authentication go to every IPsec tool; the third
// field, read as the group of perfect forward secrecy, to strongSwan only.
struct EspProposal {
  std::string encryption;
  std::string authentication;
  std::string third;
  std::string rest;
  std::string pfs_group;  // strongSwan's name of the group; "" without PFS
};
std::optional<EspProposal> ParseEspProposal(std::string_view text);

}  // namespace vexakey::router
