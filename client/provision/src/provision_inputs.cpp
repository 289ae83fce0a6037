/*
 * Checks and converts the values of a provisioning step before they reach a URL or the key. The
 * checks return the message to show, or nothing when the value may be used; the parsers return
 * nothing for text they cannot read whole. MacText, PortText and WinsText go the other way and
 * write one fixed form, so text that was parsed first comes out normalised.
 */
#include "vexakey/provision/provision_inputs.h"

#include <cstdio>

#include "vexakey/base/hex.h"
#include "vexakey/provision/provision_texts.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/router_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"

namespace vexakey::provision {

namespace {

bool HoldsRefusedCharacter(std::string_view text) {
  return text.find_first_of(texts::kRefusedPasswordCharacters) != std::string_view::npos;
}

// One to `max_digits` digits of `base` (10 or 16), at most `max_value`.
std::optional<std::uint8_t> ReadByte(std::string_view text, int base, std::size_t max_digits) {
  // The digit limit also keeps `value` small: three decimal digits reach 999 at most, so it cannot
  // overflow.
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    const int digit = base::HexDigitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  // Decimal "256" stops here; hexadecimal "ff" is 15 * 16 + 15 = 255 and passes.
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// Splits `text` at every separator into exactly N parts read by `read`.
template <std::size_t N, typename Read>
std::optional<std::array<std::uint8_t, N>> ReadBytes(std::string_view text, std::string_view separators, Read read) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    // The last part takes the whole rest, so a surplus separator lands in it and `read` refuses
    // it: the numbers 1 to 5 joined by dots leave "4.5" as the fourth part. Too few parts leave no
    // separator to find.
    const std::size_t end = i + 1 < N ? text.find_first_of(separators) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const auto byte = read(text.substr(0, end));
    if (!byte) return std::nullopt;
    bytes[i] = *byte;
    // Skips the separator too, except after the last part, where one more would run past the end.
    text.remove_prefix(i + 1 < N ? end + 1 : end);
  }
  return bytes;
}

// Stands for "no address", so an address of six zero octets cannot be bound.
constexpr MacAddress kUnbound{};

}  // namespace

RouterLogin::~RouterLogin() { state::WipeText(password); }

// The first failing test picks the message, so the order matters: a malformed address together
// with an empty password asks for the password.
std::optional<Message> CheckRouterLogin(const RouterLogin& login) {
  if (login.address.empty()) return Message::Of(texts::kInputRouterIp);
  if (login.user_name.empty()) return Message::Of(texts::kInputRouterUser);
  if (login.user_name.size() > kLoginFieldMax) return Message::Of(texts::kRouterUserTooLong);
  if (login.password.empty()) return Message::Of(texts::kInputRouterPassword);
  if (login.password.size() > kLoginFieldMax) return Message::Of(texts::kRouterPasswordTooLong);
  if (HoldsRefusedCharacter(login.password)) return Message::RefusedPassword();
  // Beyond the login page's own checks: what would change the meaning of the URL.
  if (!router::IsRouterHost(login.address)) return Message::Of(texts::kInputRouterIp);
  if (!router::IsUserName(login.user_name)) return Message::Of(kRouterUserRefused);
  if (!router::IsPassword(login.password)) return Message::RefusedPassword();
  return std::nullopt;
}

std::optional<Message> CheckHostName(std::string_view host_name) {
  if (host_name.empty()) return Message::Of(kInputHostName);
  if (host_name.size() > kHostNameMax) return Message::Of(kHostNameTooLong);
  if (!router::IsQueryValue(host_name)) return Message::Of(kHostNameRefused);
  return std::nullopt;
}

std::optional<MacAddress> ParseMacAddress(std::string_view text) {
  return ReadBytes<6>(text, "-:", [](std::string_view octet) { return ReadByte(octet, 16, 2); });
}

std::string MacText(const MacAddress& mac) { return base::Hex(mac, base::HexCase::kUpper, "-"); }

std::string MacBindingValues::Parameter() const {
  // A count other than "1" or "2" reads as no binding.
  const int bound = count == "2" ? 2 : count == "1" ? 1 : 0;
  // The values come from CollectMacBinding, so the parameter always has its form.
  return router::MacBindingParameter({bound, mac1, mac2}).value_or("0");
}

MacBindingValues CollectMacBinding(bool bind, const MacAddress& mac1, const MacAddress& mac2) {
  MacBindingValues values;
  if (!bind) return values;
  const bool first = mac1 != kUnbound;
  const bool second = mac2 != kUnbound;
  if (first && second) {
    values.count = "2";
    values.mac1 = MacText(mac1);
    values.mac2 = MacText(mac2);
  } else if (first || second) {
    values.count = "1";
    // A lone second address moves to mac1, so count "1" means that mac1 is the one filled.
    values.mac1 = MacText(first ? mac1 : mac2);
  }
  return values;
}

std::string_view PortText(SslPort port) { return port == SslPort::k10443 ? "10443" : "443"; }

// Compares the whole text: "443" with a blank before it gives nothing.
std::optional<SslPort> ParseSslPort(std::string_view text) {
  if (text == "443") return SslPort::k443;
  if (text == "10443") return SslPort::k10443;
  return std::nullopt;
}

// Leading zeros are accepted and lost: a part "005" reads as 5, and WinsText writes it as "5".
std::optional<WinsAddress> ParseWinsAddress(std::string_view text) {
  return ReadBytes<4>(text, ".", [](std::string_view part) { return ReadByte(part, 10, 3); });
}

std::string WinsText(const WinsAddress& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
         std::to_string(address[3]);
}

}  // namespace vexakey::provision
