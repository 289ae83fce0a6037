#include "line_format.h"

namespace vexakey::router_emulator {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

std::size_t SkipWord(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsBlank(text[at])) ++at;
  return at;
}

}  // namespace

std::vector<SourceLine> EntryLines(std::string_view text) {
  std::vector<SourceLine> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    ++number;
    if (!line.empty() && line.front() != '#') lines.push_back({number, line});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view WithoutTrailingComment(std::string_view line) {
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    if (at > 0 && IsBlank(line[at - 1])) return Trim(line.substr(0, at));
  }
  return line;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = SkipBlanks(line, 0);
  while (at < line.size()) {
    const std::size_t end = SkipWord(line, at);
    words.push_back(line.substr(at, end - at));
    at = SkipBlanks(line, end);
  }
  return words;
}

std::string_view AfterWords(std::string_view line, std::size_t count) {
  std::size_t at = SkipBlanks(line, 0);
  for (std::size_t i = 0; i < count; ++i) at = SkipBlanks(line, SkipWord(line, at));
  return Trim(line.substr(at));
}

std::optional<std::string> DecodeEscapes(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      decoded += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r': decoded += '\r'; break;
      case 'n': decoded += '\n'; break;
      case 't': decoded += '\t'; break;
      case '\\': decoded += '\\'; break;
      default: return std::nullopt;
    }
  }
  return decoded;
}

std::optional<int> ParseCount(std::string_view text, int max) {
  if (text.size() > 9 || max < 0) return std::nullopt;
  const auto value = ParseLargeCount(text, static_cast<std::uint64_t>(max));
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<std::uint64_t> ParseLargeCount(std::string_view text, std::uint64_t max) {
  // 19 digits cannot overflow 64 bits.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

}  // namespace vexakey::router_emulator