/*
 * Validates and normalises the texts of a row of number edits. Both public checks run the same
 * loop and differ in base, accepted zero texts and output format. Texts are rewritten in place as
 * the loop goes, so after a failure the earlier ones are already normalised.
 */
#include "vexakey/admin/octet_checks.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace vexakey::admin {
namespace {

// The value of the leading digits of `text` in `base`; reading stops once it passes
// 255, which is invalid whatever follows.
unsigned LeadingValue(std::string_view text, unsigned base) {
  unsigned value = 0;
  for (const char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    value = value * base + digit;
    // Stopping here also keeps long input from overflowing: "2569" ends at 256.
    if (value > 255) break;
  }
  return value;
}

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> zeros) {
  return std::find(zeros.begin(), zeros.end(), text) != zeros.end();
}

template <typename Normalise>
std::optional<std::size_t> CheckEach(std::span<std::string> texts, unsigned base,
                                     std::initializer_list<std::string_view> zeros, Normalise normalise) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const unsigned value = LeadingValue(texts[i], base);
    // A value of 0 can also mean that no digit was read, so zero counts only when spelled in the
    // list. For MAC octets "G" and "000" fail, while "1G" reads as 1 and becomes "01".
    const bool valid = (value >= 1 && value <= 255) || IsOneOf(texts[i], zeros);
    if (!valid) return i;
    texts[i] = normalise(value);
  }
  return std::nullopt;
}

std::string Format(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::optional<std::size_t> CheckMacOctets(std::span<std::string> texts) {
  return CheckEach(texts, 16, {"0", "00", ""}, [](unsigned value) { return Format("%02X", value); });
}

std::optional<std::size_t> CheckWinsBytes(std::span<std::string> texts) {
  return CheckEach(texts, 10, {"0", "00", "000", ""}, [](unsigned value) { return Format("%u", value); });
}

}  // namespace vexakey::admin
