#include "vexakey/getweb/url_parts.h"
#include "vexakey/base/hex.h"

#include <array>
#include <charconv>

namespace vexakey::getweb {

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kAuthorityEnds = "/?#";
constexpr std::array<std::string_view, 2> kSchemes = {"http", "https"};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<std::string> KnownScheme(std::string_view text) {
  std::string lower;
  for (char c : text) lower += LowerAscii(c);
  for (std::string_view scheme : kSchemes) {
    if (lower == scheme) return lower;
  }
  return std::nullopt;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

bool IsIpv6Char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

bool AllOf(std::string_view text, bool (*accept)(char)) {
  for (char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

bool IsHost(std::string_view host) {
  if (host.size() >= 3 && host.front() == '[' && host.back() == ']') {
    return AllOf(host.substr(1, host.size() - 2), IsIpv6Char);
  }
  return !host.empty() && AllOf(host, IsNameChar);
}

bool IsPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  return error == std::errc() && end == port.data() + port.size() && value >= 1 && value <= 65535;
}

struct HostPort {
  std::string host;
  std::string port;
};

// "host" or "host:port"; the port colon is the last ':' outside IPv6 brackets.
std::optional<HostPort> SplitHostPort(std::string_view authority) {
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  const bool has_port = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
  const std::string_view host = has_port ? authority.substr(0, colon) : authority;
  const std::string_view port = has_port ? authority.substr(colon + 1) : std::string_view();
  if (!IsHost(host) || (has_port && !IsPort(port))) return std::nullopt;
  return HostPort{std::string(host), std::string(port)};
}

std::size_t AuthorityEnd(std::string_view rest, std::size_t from) {
  const std::size_t end = rest.find_first_of(kAuthorityEnds, from);
  return end == std::string_view::npos ? rest.size() : end;
}

// Fills the credentials, host and port; returns where the target begins.
std::optional<std::size_t> ReadCredentials(std::string_view rest, UrlParts& parts) {
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  for (std::size_t at = rest.find('@', colon); at != std::string_view::npos; at = rest.find('@', at + 1)) {
    const std::size_t end = AuthorityEnd(rest, at + 1);
    if (auto host_port = SplitHostPort(rest.substr(at + 1, end - at - 1))) {
      parts.user = std::string(rest.substr(0, colon));
      parts.password = std::string(rest.substr(colon + 1, at - colon - 1));
      parts.has_credentials = true;
      parts.host = std::move(host_port->host);
      parts.port = std::move(host_port->port);
      return end;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> ReadPlainAuthority(std::string_view rest, UrlParts& parts) {
  const std::size_t end = AuthorityEnd(rest, 0);
  auto host_port = SplitHostPort(rest.substr(0, end));
  if (!host_port) return std::nullopt;
  parts.host = std::move(host_port->host);
  parts.port = std::move(host_port->port);
  return end;
}

bool NeedsEncoding(unsigned char c) { return c <= 0x20 || c >= 0x7f; }

}  // namespace

std::optional<UrlParts> ParseUrl(std::string_view text) {
  const std::size_t scheme_end = text.find(kSchemeEnd);
  if (scheme_end == std::string_view::npos) return std::nullopt;
  UrlParts parts;
  auto scheme = KnownScheme(text.substr(0, scheme_end));
  if (!scheme) return std::nullopt;
  parts.scheme = std::move(*scheme);
  const std::string_view rest = text.substr(scheme_end + kSchemeEnd.size());
  std::optional<std::size_t> target = ReadCredentials(rest, parts);
  if (!target) target = ReadPlainAuthority(rest, parts);
  if (!target) return std::nullopt;
  parts.target = *target < rest.size() ? std::string(rest.substr(*target)) : std::string("/");
  return parts;
}

std::string AddressWithoutCredentials(const UrlParts& parts) {
  std::string address = parts.scheme + "://" + parts.host;
  if (!parts.port.empty()) address += ":" + parts.port;
  return address + EncodeUnsafeBytes(parts.target);
}

std::string EncodeUnsafeBytes(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEncoding(byte)) {
      out += '%';
      out += base::HexDigit(byte >> 4, base::HexCase::kUpper);
      out += base::HexDigit(byte, base::HexCase::kUpper);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vexakey::getweb