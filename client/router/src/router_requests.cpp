#include "vexakey/router/router_requests.h"

#include <array>
#include <string>

#include "vexakey/router/router_values.h"

namespace vexakey::router {

namespace {

constexpr std::size_t kVersionMax = 4;
constexpr std::size_t kGroupNameMax = 59;

bool IsAccount(const RouterAccount& account) {
  return IsUserName(account.user_name) && IsPassword(account.password);
}

bool IsEndpoint(const WanEndpoint& endpoint) {
  return IsRouterHost(endpoint.router_address) && IsPort(endpoint.port);
}

bool IsVersion(std::string_view version) { return version.size() <= kVersionMax && IsQueryValue(version); }
bool IsGroupName(std::string_view name) { return name.size() <= kGroupNameMax && IsQueryValue(name); }

// The serial of a soft key carries the password, so it may hold what a password may.
bool IsSerial(std::string_view serial) { return IsPassword(serial); }

bool IsKeyIdentity(const KeyIdentity& key) {
  return IsVersion(key.version) && IsGroupName(key.group_name) && IsSerial(key.serial);
}

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// "https://user:password@address:port/"
std::string WanBase(const RouterAccount& account, const WanEndpoint& endpoint) {
  return Concat({"https://", account.user_name, ":", account.password, "@", endpoint.router_address, ":",
                 endpoint.port, "/"});
}

std::optional<std::string> LanUrl(const LanRequest& request, std::string_view command) {
  if (!IsAccount(request.account) || !IsDottedIpv4(request.lan_address) || !IsKeyIdentity(request.key)) {
    return std::nullopt;
  }
  return Concat({"http://", request.account.user_name, ":", request.account.password, "@", request.lan_address,
                 "/usbConnectionInfo.htm?version=", request.key.version, "&grpname=", request.key.group_name,
                 "&usbsn=", request.key.serial, "&cmd=", command});
}

struct CommandRow {
  WebRequest kind;
  std::string_view reply_file;
  int tries;
  int timeout_s;  // 0: the state query's try number followed by "0"
};

constexpr std::array<CommandRow, 9> kCommands = {{
    {WebRequest::kStart, "startvpn.txt", 1, 30},
    {WebRequest::kResponse, "startvpn2.txt", 1, 45},
    {WebRequest::kStolenKeyReport, "erase.txt", 10, 20},
    {WebRequest::kConnectionState, "getsysinfo.txt", 1, 0},
    {WebRequest::kEcho, "getconninfo.txt", 1, 20},
    {WebRequest::kStop, "stopvpn.txt", 1, 30},
    {WebRequest::kStopResponse, "stopvpn2.txt", 1, 45},
    {WebRequest::kGroupList, "loadgrouplist.txt", 1, 45},
    {WebRequest::kUserConf, "loaduserconf2.txt", 1, 45},
}};

const CommandRow& RowOf(WebRequest kind) {
  for (const CommandRow& row : kCommands) {
    if (row.kind == kind) return row;
  }
  return kCommands.front();  // every kind has a row
}

constexpr int kStateTries = 3;

}  // namespace

std::optional<std::string> StartConnectionUrl(const StartRequest& request) {
  if (!IsAccount(request.account) || !IsEndpoint(request.endpoint) || !IsKeyIdentity(request.key) ||
      !IsOsClass(request.os_class) || (request.mac && !IsMacText(*request.mac))) {
    return std::nullopt;
  }
  std::string url = Concat({WanBase(request.account, request.endpoint), "usbStartConnection.htm?version=",
                            request.key.version, "&grpname=", request.key.group_name, "&usbsn=",
                            request.key.serial});
  if (request.mac) url += Concat({"&mac=", *request.mac});
  return url + Concat({"&os=", request.os_class});
}

std::optional<std::string> ResponseUrl(const ResponseRequest& request) {
  if (!IsAccount(request.account) || !IsEndpoint(request.endpoint) || !IsGroupName(request.group_name) ||
      !IsSerial(request.serial) || !IsResponseText(request.response) || !IsDottedIpv4(request.local_address)) {
    return std::nullopt;
  }
  return Concat({WanBase(request.account, request.endpoint), "usbResponse.htm?grpname=", request.group_name,
                 "&usbsn=", request.serial, "&response=", request.response, "&hostip=", request.local_address});
}

std::optional<std::string> StolenKeyReportUrl(const StolenKeyReport& request) {
  if (!IsAccount(request.account) || !IsEndpoint(request.endpoint) || !IsGroupName(request.group_name) ||
      !IsSerial(request.serial)) {
    return std::nullopt;
  }
  return Concat({WanBase(request.account, request.endpoint), "usbResponse.htm?grpname=", request.group_name,
                 "&usbsn=", request.serial, "&stolenaction=", std::to_string(request.erase_result)});
}

std::optional<std::string> ConnectionStateUrl(const LanRequest& request) { return LanUrl(request, "getconnstat"); }

std::optional<std::string> EchoUrl(const LanRequest& request) { return LanUrl(request, "echo"); }

std::optional<std::string> StopConnectionUrl(const StopRequest& request) {
  if (!IsAccount(request.account) || !IsEndpoint(request.endpoint) || !IsKeyIdentity(request.key)) {
    return std::nullopt;
  }
  return Concat({WanBase(request.account, request.endpoint), "usbStopConnection.htm?version=", request.key.version,
                 "&grpname=", request.key.group_name, "&usbsn=", request.key.serial});
}

std::optional<std::string> GroupListUrl(const GroupListRequest& request) {
  if (!IsAccount(request.account) || !IsEndpoint(request.endpoint) || !IsVersion(request.version) ||
      !IsSerial(request.serial)) {
    return std::nullopt;
  }
  return Concat({WanBase(request.account, request.endpoint), "usbPrivilege.htm?version=", request.version,
                 "&username=", request.account.user_name, "&password=", request.account.password, "&usbsn=",
                 request.serial, "&cmd=loadgrouplist"});
}

std::optional<std::string> MacBindingParameter(const MacBinding& binding) {
  switch (binding.count) {
    case 0:
      return "0";
    case 1:
      if (!IsProvisioningMac(binding.mac1)) return std::nullopt;
      return Concat({"1&mac1=", binding.mac1});
    case 2:
      if (!IsProvisioningMac(binding.mac1) || !IsProvisioningMac(binding.mac2)) return std::nullopt;
      return Concat({"2&mac1=", binding.mac1, "&mac2=", binding.mac2});
    default:
      return std::nullopt;
  }
}

std::optional<std::string> UserConfUrl(const UserConfRequest& request) {
  const auto mac_binding = MacBindingParameter(request.mac_binding);
  if (!mac_binding || !IsAccount(request.account) || !IsEndpoint(request.endpoint) || !IsVersion(request.version) ||
      !IsGroupName(request.group_name) || !IsSerial(request.serial) || !IsQueryValue(request.host_name)) {
    return std::nullopt;
  }
  return Concat({WanBase(request.account, request.endpoint), "usbPrivilege.htm?version=", request.version,
                 "&username=", request.account.user_name, "&password=", request.account.password,
                 "&cmd=loaduserconf&macbind=", *mac_binding, "&grpname=", request.group_name, "&usbsn=",
                 request.serial, "&accountname=", request.host_name});
}

std::string_view ReplyFileOf(WebRequest kind) { return RowOf(kind).reply_file; }

std::optional<GetwebCommand> ComposeGetwebCommand(WebRequest kind, std::string_view url, int state_try) {
  const CommandRow& row = RowOf(kind);
  int timeout_s = row.timeout_s;
  if (kind == WebRequest::kConnectionState) {
    if (state_try < 1 || state_try > kStateTries) return std::nullopt;
    timeout_s = state_try * 10;
  }
  const std::string options = Concat({"getweb -t ", std::to_string(row.tries), " -T ", std::to_string(timeout_s),
                                      " -o getweb.log -O ", row.reply_file});
  const std::size_t one_line = options.size() + 1 + QuoteArgument(url).size();
  if (one_line > kCommandTextMax || url.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos) {
    return std::nullopt;
  }
  return GetwebCommand{Concat({options, " -u ", std::to_string(kGetwebUrlDescriptor)}), row.reply_file,
                       std::string(url)};
}

std::string QuoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each must be doubled and the quote
    // escaped; anywhere else they stand for themselves.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');  // before the closing quote
  quoted += '"';
  return quoted;
}

}  // namespace vexakey::router
