// What the router's privilege interface answers the administrator edition: the group
// list ("loadgrouplist.txt") and the user configuration ("loaduserconf2.txt"). Fields
// are found with the lookups of router_reply.h; values are checked for what they are
// and one that fails counts as missing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::router {

inline constexpr std::size_t kGroupNameLimit = 59;
inline constexpr std::size_t kAccessCodeLimit = 29;
inline constexpr std::size_t kServerAddressLimit = 59;
inline constexpr std::size_t kCertificateLimit = 1499;

enum class PrivilegeReplyOutcome {
  kFailed,            // missing, malformed or not status 0: the account data message
  kVersionDowngrade,  // "status=-2&", router version "1", first request offered "2": ask again with "1"
  kVersionFail,       // "status=-2&" otherwise: "HTTPS Version Fail"
  kNoGroups,          // group list only: the router has no group for keys
  kAccepted,
};

// The group list: names in reply order, each cut to 59 characters; "softkey" is not
// listed. A reply that gives a count and no entries is accepted with an empty list.
struct GroupListReply {
  PrivilegeReplyOutcome outcome = PrivilegeReplyOutcome::kFailed;
  std::optional<std::string> version;  // the router's version, copied at once when present
  std::vector<std::string> groups;
};

// `requested_version` is the version the request offered ("2" first, "1" after a downgrade).
GroupListReply InterpretGroupListReply(std::string_view reply, std::string_view requested_version);

// The user configuration to write to a key.
struct UserConfReply {
  PrivilegeReplyOutcome outcome = PrivilegeReplyOutcome::kFailed;
  std::optional<std::string> version;
  std::string group_name;                   // as the router spells it
  std::string access_code;                  // the key's DES key material: wiped on release
  std::array<std::string, 4> server_addresses;  // "" for one the reply does not give
  std::string certificate;                  // server certificate text

  UserConfReply() = default;
  UserConfReply(const UserConfReply&) = default;
  UserConfReply(UserConfReply&&) = default;
  UserConfReply& operator=(const UserConfReply&) = default;
  UserConfReply& operator=(UserConfReply&&) = default;
  ~UserConfReply();
};

// `retry_marker` is "2" until a version downgrade was made, then "1".
UserConfReply InterpretUserConfReply(std::string_view reply, std::string_view retry_marker);

}  // namespace vexakey::router
