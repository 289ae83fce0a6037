// The requests the client sends to the router: their URLs and the getweb runs that carry
// them. Every value is checked for what it is (router_values.h) before it
// goes into a URL; a builder refuses (returns nothing) rather than send a request whose
// meaning a value could change. Values are inserted as they stand, without
// percent-encoding, as the router expects them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexakey::router {

// The router administrator account carried in the authority part of every URL.
struct RouterAccount {
  std::string_view user_name;
  std::string_view password;
};

// The router's WAN side for the login requests, always over HTTPS.
struct WanEndpoint {
  std::string_view router_address;  // dotted IPv4 address or host name
  std::string_view port;            // "443", "10443" or the profile's port
};

// What identifies the key to the router.
struct KeyIdentity {
  std::string_view version;     // protocol version text, at most 4 characters
  std::string_view group_name;  // "101" in soft-key mode
  std::string_view serial;      // 16 hexadecimal digits, or "softkey_<user>_<password>"
};

// usbStartConnection.htm; with a MAC text it is the soft-key form.
struct StartRequest {
  RouterAccount account;
  WanEndpoint endpoint;
  KeyIdentity key;
  std::string_view os_class;                // "2000", "xp", "vista" or "other"
  std::optional<std::string_view> mac;      // soft-key mode only
};

// usbResponse.htm with the answer to the challenge; the stop dialogue sends it too.
struct ResponseRequest {
  RouterAccount account;
  WanEndpoint endpoint;
  std::string_view group_name;
  std::string_view serial;
  std::string_view response;       // lower-case hexadecimal, empty in soft-key mode
  std::string_view local_address;  // dotted IPv4 address in use
};

// usbResponse.htm reporting whether a stolen key was erased.
struct StolenKeyReport {
  RouterAccount account;
  WanEndpoint endpoint;
  std::string_view group_name;
  std::string_view serial;
  int erase_result = 0;  // 1 erased to factory state, 0 not
};

// usbConnectionInfo.htm through the tunnel to the router's LAN address, over HTTP.
struct LanRequest {
  RouterAccount account;
  std::string_view lan_address;  // dotted IPv4 address from the response reply
  KeyIdentity key;
};

// usbStopConnection.htm.
struct StopRequest {
  RouterAccount account;
  WanEndpoint endpoint;
  KeyIdentity key;
};

// usbPrivilege.htm, cmd=loadgrouplist (administrator edition).
struct GroupListRequest {
  RouterAccount account;
  WanEndpoint endpoint;
  std::string_view version;
  std::string_view serial;
};

// How a key is bound to network adapters: count 0, 1 or 2, and the bound addresses as
// six upper-case hexadecimal octets joined by '-'.
struct MacBinding {
  int count = 0;
  std::string_view mac1;
  std::string_view mac2;
};

// usbPrivilege.htm, cmd=loaduserconf (administrator edition).
struct UserConfRequest {
  RouterAccount account;
  WanEndpoint endpoint;
  std::string_view version;
  MacBinding mac_binding;
  std::string_view group_name;
  std::string_view serial;
  std::string_view host_name;  // sent as the account name, 1 to 20 characters
};

std::optional<std::string> StartConnectionUrl(const StartRequest& request);
std::optional<std::string> ResponseUrl(const ResponseRequest& request);
std::optional<std::string> StolenKeyReportUrl(const StolenKeyReport& request);
std::optional<std::string> ConnectionStateUrl(const LanRequest& request);  // cmd=getconnstat
std::optional<std::string> EchoUrl(const LanRequest& request);             // cmd=echo
std::optional<std::string> StopConnectionUrl(const StopRequest& request);
std::optional<std::string> GroupListUrl(const GroupListRequest& request);
std::optional<std::string> UserConfUrl(const UserConfRequest& request);

// The macbind parameter: "0", "1&mac1=<mac1>" or "2&mac1=<mac1>&mac2=<mac2>"; nothing
// for another count or a MAC address of another form.
std::optional<std::string> MacBindingParameter(const MacBinding& binding);

// The kinds of getweb run, each with its reply file and its -t and -T options.
enum class WebRequest {
  kStart,            // "startvpn.txt", -t 1 -T 30
  kResponse,         // "startvpn2.txt", -t 1 -T 45
  kStolenKeyReport,  // "erase.txt", -t 10 -T 20
  kConnectionState,  // "getsysinfo.txt", -t 1 -T <try>0
  kEcho,             // "getconninfo.txt", -t 1 -T 20
  kStop,             // "stopvpn.txt", -t 1 -T 30
  kStopResponse,     // "stopvpn2.txt", -t 1 -T 45
  kGroupList,        // "loadgrouplist.txt", -t 1 -T 45
  kUserConf,         // "loaduserconf2.txt", -t 1 -T 45
};

// The reply file getweb writes for a kind of request.
std::string_view ReplyFileOf(WebRequest kind);

// The descriptor on which getweb reads the URL of a run (getweb -u).
inline constexpr int kGetwebUrlDescriptor = 3;

// One getweb run: the command text for the launcher, the reply file the run writes, and
// the URL, which getweb reads on descriptor kGetwebUrlDescriptor. The URL carries the
// router's password in its user part (and some queries carry it, or a soft key's serial
// made of it), so it never stands in a command line, which every user of the machine can
// read; the command text names no URL.
struct GetwebCommand {
  std::string text;
  std::string_view reply_file;
  std::string url;
};

// A request holds at most this many characters, counted as one command line would hold
// it (the command text without "-u 3", then the URL as one argument); a longer one is
// refused.
inline constexpr std::size_t kCommandTextMax = 399;

// "getweb -t <tries> -T <seconds> -o getweb.log -O <reply file> -u 3" and `url`.
// `state_try` (1 to 3) is the try number of a connection state query, whose time-out is
// the try number followed by "0"; other kinds ignore it. Nothing when the request would
// be too long, the URL holds a line end or NUL byte (getweb reads it as one line), or
// the try number is out of range.
std::optional<GetwebCommand> ComposeGetwebCommand(WebRequest kind, std::string_view url, int state_try = 1);

// `argument` written so that the Windows command-line rules read it back as exactly
// that one argument: as it is when it holds no blank, tab or double quote (and is not
// empty), else in double quotes with backslashes and quotes escaped.
std::string QuoteArgument(std::string_view argument);

}  // namespace vexakey::router
