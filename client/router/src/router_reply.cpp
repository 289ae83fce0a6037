#include "vexakey/router/router_reply.h"

#include <limits>

namespace vexakey::router {

namespace {

std::string Cut(std::string_view value, std::size_t limit) {
  return std::string(value.substr(0, limit));
}

// Where the value of `key` starts, or npos.
std::size_t ValueStart(std::string_view reply, std::string_view key) {
  const std::size_t at = reply.find(key);
  return at == std::string_view::npos ? at : at + key.size();
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<FieldSpan> FindField(std::string_view reply, std::string_view key, FieldEnd end,
                                   std::size_t from) {
  if (from > reply.size()) return std::nullopt;
  const std::size_t at = reply.find(key, from);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t stop = reply.find(end == FieldEnd::kAmpersand ? '&' : '\n', start);
  if (stop == std::string_view::npos) return std::nullopt;
  std::size_t value_end = stop;
  if (end == FieldEnd::kLineEnd && value_end > start && reply[value_end - 1] == '\r') --value_end;
  return FieldSpan{reply.substr(start, value_end - start), stop};
}

std::optional<std::string> FieldToAmpersand(std::string_view reply, std::string_view key, std::size_t limit) {
  const auto field = FindField(reply, key, FieldEnd::kAmpersand);
  if (!field) return std::nullopt;
  return Cut(field->value, limit);
}

std::optional<std::string> FieldToLineEnd(std::string_view reply, std::string_view key, std::size_t limit) {
  const auto field = FindField(reply, key, FieldEnd::kLineEnd);
  if (!field) return std::nullopt;
  return Cut(field->value, limit);
}

std::optional<std::string> MessageField(std::string_view reply) {
  constexpr std::string_view kKey = "message=";
  if (auto value = FieldToLineEnd(reply, kKey, kMessageLimit)) return value;
  if (auto value = FieldToAmpersand(reply, kKey, kMessageLimit)) return value;
  const std::size_t start = ValueStart(reply, kKey);
  if (start == std::string_view::npos) return std::nullopt;
  return Cut(reply.substr(start), kMessageLimit);
}

std::int64_t ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a negative number, whose range is the larger one.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (value < (kMin + digit) / 10) {
      value = kMin;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

bool Contains(std::string_view reply, std::string_view text) { return reply.find(text) != std::string_view::npos; }

}  // namespace vexakey::router
