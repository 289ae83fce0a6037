#include "vexakey/router/proposal_groups.h"

#include <algorithm>
#include <array>
#include <string>

namespace vexakey::router {

namespace {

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

bool NamesRow(std::string_view lower, const GroupRow& row) {
  const std::string number = std::to_string(row.number);
  return lower == row.name || lower == "group" + number || lower == "dh" + number;
}

}  // namespace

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
