// The fields of the router's IKE and ESP texts by strongSwan's names: the encryption, the
// hash and the Diffie-Hellman group. One set of tables for the client's tunnel and the
// router emulator's responder, so that both ends read a router text alike.
//
// An encryption field is "des", "3des", "aes" (aes128), "aes128", "aes192" or "aes256"; a
// hash field "md5", "sha" (sha1), "sha1", "sha256", "sha384" or "sha512"; both in any case.
//
// A group field names a group by strongSwan's name (modp768, modp1024, modp1536,
// modp2048, modp3072, modp4096, modp6144, modp8192, ecp256, ecp384, ecp521, curve25519)
// or by its IKE group number as "groupN" or "dhN" (1, 2, 5, 14 to 21, 31), in any case.
// A field that names none keeps the rule the client has always had: modp1024 when it
// holds "1024", else modp768.
#pragma once

#include <optional>
#include <string_view>

namespace vexakey::router {

// strongSwan's name of the encryption or hash `field` names; nothing when it names none.
std::optional<std::string_view> StrongswanEncryption(std::string_view field);
std::optional<std::string_view> StrongswanHash(std::string_view field);

// strongSwan's name of the group `field` names; nothing when it names none.
std::optional<std::string_view> NamedDhGroup(std::string_view field);

// The group of a group field: as named, else by the "1024" rule.
std::string_view DhGroupOf(std::string_view field);

// The group of perfect forward secrecy an ESP third field asks for: nothing (no PFS) for
// "", "none", "nopfs", "no", "off" or "0" in any case, else the group as DhGroupOf reads it.
std::optional<std::string_view> PfsGroupOf(std::string_view third);

}  // namespace vexakey::router
