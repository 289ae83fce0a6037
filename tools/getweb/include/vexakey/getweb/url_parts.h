// Splits the URL the client hands to getweb into what libcurl needs: the address
// without credentials, and the user name and password apart from it.
//
// The client inserts its values into the URL as they stand, without percent-encoding,
// so the authority is read by these rules rather than by the usual URL grammar:
//   scheme "://" [user ":" password "@"] host [":" port] [target]
// - the scheme is http or https, in any letter case;
// - the user name runs to the first ':' after "://" (a user name cannot hold ':');
// - the password runs from there to the first '@' that is followed by a well-formed
//   host and port, that is, by host characters and an optional decimal port up to the
//   next '/', '?', '#' or the end. So a password may hold '/', '?', '#' and even '@'
//   (as long as the text after such an '@' is not itself a host followed by one of
//   "/?#"), and an '@' in the query (a user name inside a parameter) is never mistaken
//   for the end of the credentials;
// - without such an '@' there are no credentials, and the authority runs to the first
//   '/', '?', '#' or the end. (A URL typed by hand without credentials therefore must
//   not hold a ':' followed later by '@' and a host, or it reads as having them.)
// - host: a name or IPv4 address (letters, digits, '.', '-', '_') or an IPv6 address
//   in brackets; port: 1 to 65535 in decimal, absent for the scheme's default;
// - target: the path, query and fragment as given ("/" when empty).
// User name and password may be empty; they are passed on exactly as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexakey::getweb {

struct UrlParts {
  std::string scheme;  // "http" or "https", lower case
  std::string user;
  std::string password;
  bool has_credentials = false;
  std::string host;
  std::string port;    // empty: the scheme's default
  std::string target;  // starts with '/', '?' or '#'
};

// Nothing when the text is not a URL of the form above.
std::optional<UrlParts> ParseUrl(std::string_view text);

// The URL without user name and password, for the fetch and for the log. Bytes that
// cannot stand in a URL (controls, blanks, bytes above 0x7e) are percent-encoded in
// the target; everything else is left as the client wrote it.
std::string AddressWithoutCredentials(const UrlParts& parts);

// The percent-encoding AddressWithoutCredentials applies to the target.
std::string EncodeUnsafeBytes(std::string_view text);

}  // namespace vexakey::getweb