#include "vexakey/router/router_values.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "vexakey/base/router_certificate.h"
#include "vexakey/router/proposal_groups.h"

namespace vexakey::router {

namespace {

// The characters the login pages refuse in a router password: each would break the
// user:password part or the query of a router URL.
constexpr std::string_view kUrlBreakers = "`@?#;/\"&~%^\\|{}<>";

constexpr std::size_t kHostNameMax = 59;  // the router address fields hold 59 characters
constexpr std::size_t kHostLabelMax = 63;

// Field sizes of the split proposals.
constexpr std::size_t kProposalCipherMax = 9;
constexpr std::size_t kIkeGroupMax = 49;
constexpr std::size_t kIkeRestMax = 99;
constexpr std::size_t kEspThirdMax = 99;
constexpr std::size_t kEspRestMax = 49;

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLowerHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }
bool IsUpperHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
bool IsHex(char c) { return IsLowerHex(c) || IsUpperHex(c); }
bool IsUrlBreaker(char c) { return kUrlBreakers.find(c) != std::string_view::npos; }

template <typename Predicate>
bool All(std::string_view text, Predicate predicate) {
  return std::all_of(text.begin(), text.end(), predicate);
}

// A decimal number without sign or leading zeros, within `max`.
std::optional<int> PlainDecimal(std::string_view text, int max) {
  if (text.empty() || text.size() > 5 || !All(text, IsDigit)) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > max) return std::nullopt;
  return value;
}

bool IsHostLabel(std::string_view label) {
  if (label.empty() || label.size() > kHostLabelMax) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  return All(label, [](char c) { return IsLetter(c) || IsDigit(c) || c == '-'; });
}

// The last label may not be all digits, so a malformed dotted address is no name either.
bool IsHostName(std::string_view text) {
  if (text.empty() || text.size() > kHostNameMax) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view label = text.substr(start, dot - start);
    if (!IsHostLabel(label)) return false;
    if (dot == std::string_view::npos) return !All(label, IsDigit);
    start = dot + 1;
  }
}

bool IsProposalCipher(std::string_view text) {
  return !text.empty() && All(text, [](char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == '_'; });
}

// The four fields of a proposal, split at the first three '-'; each cut to its size.
std::optional<std::array<std::string, 4>> SplitProposal(std::string_view text,
                                                         const std::array<std::size_t, 4>& sizes) {
  std::array<std::string, 4> fields;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    fields[i] = text.substr(0, std::min(dash, sizes[i]));
    text.remove_prefix(dash + 1);
  }
  fields[3] = text.substr(0, std::min(text.size(), sizes[3]));
  return fields;
}

}  // namespace

bool IsDottedIpv4(std::string_view text) {
  if (text.size() > 15) return false;
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (!PlainDecimal(text.substr(start, dot - start), 255)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

bool IsRouterHost(std::string_view text) { return IsDottedIpv4(text) || IsHostName(text); }

bool IsPort(std::string_view text) {
  const auto port = PlainDecimal(text, 65535);
  return port && *port > 0;
}

bool IsPassword(std::string_view text) {
  return All(text, [](char c) { return !IsControl(c) && !IsUrlBreaker(c); });
}

bool IsUserName(std::string_view text) { return IsPassword(text) && text.find(':') == std::string_view::npos; }

bool IsQueryValue(std::string_view text) {
  return All(text, [](char c) { return !IsControl(c) && !IsUrlBreaker(c) && c != ' ' && c != '='; });
}

bool IsResponseText(std::string_view text) { return All(text, IsLowerHex); }

bool IsMacText(std::string_view text) {
  return !text.empty() && All(text, [](char c) { return IsHex(c) || c == '-'; });
}

bool IsOsClass(std::string_view text) {
  constexpr std::array<std::string_view, 5> kClasses = {"2000", "xp", "vista", "linux", "other"};
  return std::find(kClasses.begin(), kClasses.end(), text) != kClasses.end();
}

bool IsPresharedKey(std::string_view text) {
  return !text.empty() && All(text, [](char c) { return c > ' ' && c < 0x7F && c != '"' && c != '\\'; });
}

bool IsProvisioningMac(std::string_view text) {
  if (text.size() != 17) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool separator = i % 3 == 2;
    if (separator ? text[i] != '-' : !IsUpperHex(text[i])) return false;
  }
  return true;
}

std::string NetmaskOfPrefix(int prefix_length) {
  if (prefix_length < 0 || prefix_length > 32) return {};
  const std::uint32_t mask = prefix_length == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix_length);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((mask >> shift) & 0xFFu);
  }
  return text;
}

std::optional<SecureSubnet> ParseSecureSubnet(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view network = text.substr(0, slash);
  const auto prefix = PlainDecimal(text.substr(slash + 1), 32);
  if (!IsDottedIpv4(network) || !prefix) return std::nullopt;
  return SecureSubnet{std::string(network), *prefix, NetmaskOfPrefix(*prefix)};
}

std::optional<IkeProposal> ParseIkeProposal(std::string_view text) {
  if (!IsQueryValue(text)) return std::nullopt;
  const auto fields = SplitProposal(text, {kProposalCipherMax, kProposalCipherMax, kIkeGroupMax, kIkeRestMax});
  if (!fields || !IsProposalCipher((*fields)[0]) || !IsProposalCipher((*fields)[1])) return std::nullopt;
  IkeProposal proposal{(*fields)[0], (*fields)[1], (*fields)[2], (*fields)[3], std::string(DhGroupOf((*fields)[2]))};
  proposal.dh_group = proposal.group == "modp1024" ? 2 : 1;
  return proposal;
}

std::optional<EspProposal> ParseEspProposal(std::string_view text) {
  if (!IsQueryValue(text)) return std::nullopt;
  const auto fields = SplitProposal(text, {kProposalCipherMax, kProposalCipherMax, kEspThirdMax, kEspRestMax});
  if (!fields || !IsProposalCipher((*fields)[0]) || !IsProposalCipher((*fields)[1])) return std::nullopt;
  const auto pfs_group = PfsGroupOf((*fields)[2]);
  return EspProposal{(*fields)[0], (*fields)[1], (*fields)[2], (*fields)[3], std::string(pfs_group.value_or(""))};
}

std::string ShownText(std::string_view text) {
  std::string shown(text);
  std::replace_if(shown.begin(), shown.end(), IsControl, '?');
  return shown;
}

bool IsCertificateText(std::string_view text) { return base::DecodeCertificateText(text).has_value(); }

}  // namespace vexakey::router
