// What the operator gives for provisioning, and the checks it passes before any request
// is made: the router login of the login page, the MAC binding, SSL port, WINS server
// and host name of the group page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vexakey/provision/provision_message.h"

namespace vexakey::provision {

// The login page: the router's own web login.
struct RouterLogin {
  std::string address;
  std::string user_name;
  std::string password;  // wiped when the login goes

  ~RouterLogin();
};

// The longest user name and password the login page sends.
inline constexpr std::size_t kLoginFieldMax = 15;

// The first failure of the login checks, in the order the login page makes them: address
// empty, user name empty, user name of 16 characters or more, password empty, password
// of 16 or more, password holding one of the 17 refused characters. Beyond those, what
// the router's URL cannot carry is refused too: an address that is neither a dotted IPv4
// address nor a host name, a user name with ':' or a refused character, a password with
// a control character. Nothing when the login may be sent.
std::optional<Message> CheckRouterLogin(const RouterLogin& login);

// The key user's host name: 1 to 20 characters (bytes of its UTF-8 text), sent as the
// account name, so no blank, '=', control character or refused character.
inline constexpr std::size_t kHostNameMax = 20;
std::optional<Message> CheckHostName(std::string_view host_name);

// A MAC address: six octets.
using MacAddress = std::array<std::uint8_t, 6>;

// Six octets of one or two hexadecimal digits (either letter case) separated by '-' or
// ':'; nothing for any other text.
std::optional<MacAddress> ParseMacAddress(std::string_view text);
// Six two-digit upper-case hexadecimal octets joined by '-': "00-1A-2B-3C-4D-5E".
std::string MacText(const MacAddress& mac);

// The MAC binding as the group page collects it.
struct MacBindingValues {
  std::string count = "0";                   // "0", "1" or "2"
  std::string mac1 = "00-00-00-00-00-00";
  std::string mac2 = "00-00-00-00-00-00";

  // The request's macbind value: "0", "1&mac1=<MAC1>" or "2&mac1=<MAC1>&mac2=<MAC2>".
  std::string Parameter() const;
};

// With binding on: an address of all zeros is not bound; only MAC2 bound moves into
// MAC1. With binding off: count "0" and both addresses zero, whatever was given.
MacBindingValues CollectMacBinding(bool bind, const MacAddress& mac1, const MacAddress& mac2);

// The SSL port the user's client will use, stored in the profile.
enum class SslPort { k443, k10443 };
std::string_view PortText(SslPort port);
std::optional<SslPort> ParseSslPort(std::string_view text);

// The WINS server: four bytes, "0.0.0.0" when none is set.
using WinsAddress = std::array<std::uint8_t, 4>;

// Four decimal numbers 0 to 255 of one to three digits, separated by '.'; nothing for
// any other text.
std::optional<WinsAddress> ParseWinsAddress(std::string_view text);
// "%u.%u.%u.%u".
std::string WinsText(const WinsAddress& address);

}  // namespace vexakey::provision
