#include "vexakey/router/proposal_groups.h"

#include <algorithm>
#include <array>
#include <string>

namespace vexakey::router {

namespace {

struct NameRow {
  std::string_view router;
  std::string_view strongswan;
};

constexpr std::array<NameRow, 6> kEncryptions = {{
    {"des", "des"}, {"3des", "3des"}, {"aes", "aes128"}, {"aes128", "aes128"}, {"aes192", "aes192"},
    {"aes256", "aes256"},
}};

constexpr std::array<NameRow, 6> kHashes = {{
    {"md5", "md5"}, {"sha", "sha1"}, {"sha1", "sha1"}, {"sha256", "sha256"}, {"sha384", "sha384"},
    {"sha512", "sha512"},
}};

struct GroupRow {
  std::string_view name;  // strongSwan's
  int number;             // the IKE group number
};

constexpr std::array<GroupRow, 12> kGroups = {{
    {"modp768", 1},   {"modp1024", 2},  {"modp1536", 5},  {"modp2048", 14}, {"modp3072", 15}, {"modp4096", 16},
    {"modp6144", 17}, {"modp8192", 18}, {"ecp256", 19},   {"ecp384", 20},   {"ecp521", 21},   {"curve25519", 31},
}};

constexpr std::array<std::string_view, 6> kNoPfs = {"", "none", "nopfs", "no", "off", "0"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

template <std::size_t N>
std::optional<std::string_view> Lookup(const std::array<NameRow, N>& table, std::string_view field) {
  const std::string lower = Lower(field);
  for (const NameRow& row : table) {
    if (row.router == lower) return row.strongswan;
  }
  return std::nullopt;
}

bool NamesRow(std::string_view lower, const GroupRow& row) {
  const std::string number = std::to_string(row.number);
  return lower == row.name || lower == "group" + number || lower == "dh" + number;
}

}  // namespace

std::optional<std::string_view> StrongswanEncryption(std::string_view field) { return Lookup(kEncryptions, field); }

std::optional<std::string_view> StrongswanHash(std::string_view field) { return Lookup(kHashes, field); }

std::optional<std::string_view> NamedDhGroup(std::string_view field) {
  const std::string lower = Lower(field);
  for (const GroupRow& row : kGroups) {
    if (NamesRow(lower, row)) return row.name;
  }
  return std::nullopt;
}

std::string_view DhGroupOf(std::string_view field) {
  if (const auto named = NamedDhGroup(field)) return *named;
  return field.find("1024") != std::string_view::npos ? "modp1024" : "modp768";
}

std::optional<std::string_view> PfsGroupOf(std::string_view third) {
  if (std::find(kNoPfs.begin(), kNoPfs.end(), Lower(third)) != kNoPfs.end()) return std::nullopt;
  return DhGroupOf(third);
}

}  // namespace vexakey::router
