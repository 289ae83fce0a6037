// The line format shared by the configuration and the script files: one entry a line,
// words separated by blanks, empty lines and lines starting with '#' ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::router_emulator {

struct SourceLine {
  int number = 0;         // 1-based, for error texts
  std::string_view text;  // without the line end and surrounding blanks
};

// The entries of `text`: lines that are neither empty nor comments.
std::vector<SourceLine> EntryLines(std::string_view text);

// The line without a trailing comment: one starts at a '#' that follows a blank, so a
// '#' inside a word (a password "Pa#ss") stays part of it. Surrounding blanks go too.
std::string_view WithoutTrailingComment(std::string_view line);

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line);

// What follows the first `count` words, without its surrounding blanks.
std::string_view AfterWords(std::string_view line, std::size_t count);

// Reads the escapes \r, \n, \t and \\; nothing when another backslash sequence occurs.
std::optional<std::string> DecodeEscapes(std::string_view text);

// A decimal number from 0 to `max`, nothing for anything else.
std::optional<int> ParseCount(std::string_view text, int max);

// The same for numbers beyond int, such as byte counts.
std::optional<std::uint64_t> ParseLargeCount(std::string_view text, std::uint64_t max);

}  // namespace vexakey::router_emulator