#include "vexakey/router/privilege_replies.h"

#include <cstdint>

#include "vexakey/router/router_reply.h"
#include "vexakey/router/router_values.h"
#include "vexakey/state/program_state.h"

namespace vexakey::router {

namespace {

constexpr std::string_view kSoftKeyGroup = "softkey";

// The tests both replies begin with: "version=" with its "&" (copied into `version`),
// the refused version, then "status=" with its "&" reading 0. kAccepted: go on.
PrivilegeReplyOutcome VersionAndStatus(std::string_view reply, std::string_view requested_version,
                                       std::optional<std::string>& version) {
  const auto router_version = FieldToAmpersand(reply, "version=", kVersionLimit);
  if (!router_version || !IsQueryValue(*router_version)) return PrivilegeReplyOutcome::kFailed;
  version = router_version;
  if (Contains(reply, "status=-2&")) {
    return *version == "1" && requested_version == "2" ? PrivilegeReplyOutcome::kVersionDowngrade
                                                       : PrivilegeReplyOutcome::kVersionFail;
  }
  const auto status = FieldToAmpersand(reply, "status=", kStatusLimit);
  if (!status || ReadNumber(*status) != 0) return PrivilegeReplyOutcome::kFailed;
  return PrivilegeReplyOutcome::kAccepted;
}

// One group name: the next "grpname_" from `from`, the "=" after it, the value up to
// "&" (up to the line end for the last entry). Advances `from` past it.
std::optional<std::string> NextGroupName(std::string_view reply, std::size_t& from, bool last) {
  const std::size_t entry = reply.find("grpname_", from);
  if (entry == std::string_view::npos) return std::nullopt;
  const auto field = FindField(reply, "=", last ? FieldEnd::kLineEnd : FieldEnd::kAmpersand, entry);
  if (!field) return std::nullopt;
  from = field->end;
  std::string name(field->value.substr(0, kGroupNameLimit));
  if (!IsQueryValue(name)) return std::nullopt;
  return name;
}

// The entries after the group count. The count text starts just behind
// "group_number=" and ends at the next "&".
PrivilegeReplyOutcome ReadGroups(std::string_view reply, std::vector<std::string>& groups) {
  constexpr std::string_view kCountKey = "group_number=";
  const std::size_t count_key = reply.find("group_number");
  if (count_key == std::string_view::npos) return PrivilegeReplyOutcome::kFailed;
  const std::size_t count_start = count_key + kCountKey.size();
  const std::size_t count_end = count_start > reply.size() ? std::string_view::npos : reply.find('&', count_start);
  if (count_end == std::string_view::npos) {
    return Contains(reply, "group_number=0") ? PrivilegeReplyOutcome::kNoGroups : PrivilegeReplyOutcome::kFailed;
  }
  const std::int64_t count = ReadNumber(reply.substr(count_start, count_end - count_start));
  std::size_t from = count_end;
  for (std::int64_t i = 0; i < count; ++i) {
    const auto name = NextGroupName(reply, from, i == count - 1);
    if (!name) return PrivilegeReplyOutcome::kFailed;
    if (*name != kSoftKeyGroup) {
      groups.push_back(*name);
    } else if (count < 2) {
      return PrivilegeReplyOutcome::kNoGroups;
    }
  }
  return PrivilegeReplyOutcome::kAccepted;
}

}  // namespace

GroupListReply InterpretGroupListReply(std::string_view reply, std::string_view requested_version) {
  GroupListReply result;
  result.outcome = VersionAndStatus(reply, requested_version, result.version);
  if (result.outcome != PrivilegeReplyOutcome::kAccepted) return result;
  result.outcome = ReadGroups(reply, result.groups);
  if (result.outcome != PrivilegeReplyOutcome::kAccepted) result.groups.clear();
  return result;
}

UserConfReply::~UserConfReply() { state::WipeText(access_code); }

UserConfReply InterpretUserConfReply(std::string_view reply, std::string_view retry_marker) {
  UserConfReply result;
  result.outcome = VersionAndStatus(reply, retry_marker, result.version);
  if (result.outcome != PrivilegeReplyOutcome::kAccepted) return result;
  result.outcome = PrivilegeReplyOutcome::kFailed;
  const auto group_name = FieldToAmpersand(reply, "grpname=", kGroupNameLimit);
  if (!group_name || !IsQueryValue(*group_name)) return result;
  auto access_code = FieldToAmpersand(reply, "accesscode=", kAccessCodeLimit);
  if (!access_code) return result;
  const auto certificate = FieldToLineEnd(reply, "QSERVER_CERT=", kCertificateLimit);
  if (!certificate || !IsCertificateText(*certificate)) {
    state::WipeText(*access_code);
    return result;
  }
  result.group_name = *group_name;
  result.access_code = *access_code;
  state::WipeText(*access_code);
  result.certificate = *certificate;
  for (std::size_t i = 0; i < result.server_addresses.size(); ++i) {
    const std::string key = "QSERVER_IP" + std::to_string(i + 1) + "=";
    const auto address = FieldToAmpersand(reply, key, kServerAddressLimit);
    if (address && IsRouterHost(*address)) result.server_addresses[i] = *address;
  }
  result.outcome = PrivilegeReplyOutcome::kAccepted;
  return result;
}

}  // namespace vexakey::router
