#include "vexakey/platform/command_line.h"

#include <algorithm>

namespace vexakey::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The program name at `i`: quoted up to the next quote, or up to the next blank.
// Returns where the text after it begins.
std::size_t ReadProgramName(std::string_view text, std::size_t i, std::string* name) {
  if (i < text.size() && text[i] == '"') {
    const std::size_t close = text.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    *name = text.substr(i + 1, end - i - 1);
    return close == std::string_view::npos ? end : close + 1;
  }
  std::size_t end = i;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  *name = text.substr(i, end - i);
  return end;
}

// Splits what follows the program name. `quotes` counts the quote characters of the
// current run modulo three: 1 is inside a quoted part.
void SplitArguments(std::string_view text, std::size_t i, std::vector<std::string>* arguments) {
  std::string current;
  bool in_argument = false;
  int quotes = 0;
  std::size_t backslashes = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c) && quotes == 0) {
      if (in_argument) arguments->push_back(std::move(current));
      current.clear();
      in_argument = false;
      backslashes = 0;
      ++i;
      continue;
    }
    in_argument = true;
    if (c == '\\') {
      current += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c != '"') {
      current += c;
      backslashes = 0;
      ++i;
      continue;
    }
    // The backslashes before this quote were kept as they came; halve them now.
    current.resize(current.size() - backslashes / 2);
    if (backslashes % 2 == 1) {
      current.back() = '"';  // the odd backslash turns into the literal quote
    } else {
      ++quotes;
    }
    backslashes = 0;
    ++i;
    while (i < text.size() && text[i] == '"') {
      if (++quotes == 3) {
        current += '"';
        quotes = 0;
      }
      ++i;
    }
    if (quotes == 2) quotes = 0;
  }
  if (in_argument) arguments->push_back(std::move(current));
}

// Finds the start of a "> file" ending in a command given to cmd, checking the rest of
// the text for interpreter features that are not served. npos when there is none;
// `refused` when the text cannot be served.
std::size_t FindRedirection(std::string_view text, bool* refused) {
  bool quoted = false;
  std::size_t redirection = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '|' || c == '&' || c == '<') {
      *refused = true;
      return std::string_view::npos;
    }
    if (c != '>') continue;
    if (redirection != std::string_view::npos && !(i == redirection + 1 && text[redirection] == '>')) {
      *refused = true;  // a second redirection, or one that is not at the end
      return std::string_view::npos;
    }
    if (redirection == std::string_view::npos) redirection = i;
  }
  // "2>" and "1>" name a stream; only the plain form is served.
  if (redirection != std::string_view::npos && redirection > 0 && text[redirection - 1] >= '0' &&
      text[redirection - 1] <= '9' && (redirection == 1 || IsBlank(text[redirection - 2]))) {
    *refused = true;
    return std::string_view::npos;
  }
  return redirection;
}

// The file name after '>' or '>>': one plain name, quoted or not, and only blanks after it.
std::optional<std::string> RedirectionTarget(std::string_view rest) {
  std::size_t i = SkipBlanks(rest, 0);
  std::string name;
  if (i < rest.size() && rest[i] == '"') {
    const std::size_t close = rest.find('"', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    name = rest.substr(i + 1, close - i - 1);
    i = close + 1;
  } else {
    const std::size_t start = i;
    while (i < rest.size() && !IsBlank(rest[i])) ++i;
    name = rest.substr(start, i - start);
  }
  if (SkipBlanks(rest, i) != rest.size() || !IsPlainFileName(name)) return std::nullopt;
  return name;
}

std::optional<CommandPlan> PlanInterpreted(std::string_view command) {
  bool refused = false;
  const std::size_t redirection = FindRedirection(command, &refused);
  if (refused) return std::nullopt;
  CommandPlan plan;
  if (redirection != std::string_view::npos) {
    plan.append_output = redirection + 1 < command.size() && command[redirection + 1] == '>';
    const auto target = RedirectionTarget(command.substr(redirection + (plan.append_output ? 2 : 1)));
    if (!target) return std::nullopt;
    plan.output_file = *target;
    command = command.substr(0, redirection);
  }
  plan.arguments = SplitCommandLine(command);
  if (plan.arguments.empty() || plan.arguments[0].empty()) return std::nullopt;
  return plan;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> arguments;
  std::size_t i = SkipBlanks(text, 0);
  if (i == text.size()) return arguments;
  std::string program;
  i = ReadProgramName(text, i, &program);
  arguments.push_back(std::move(program));
  SplitArguments(text, SkipBlanks(text, i), &arguments);
  return arguments;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

std::optional<CommandPlan> PlanCommand(std::string_view command_text) {
  std::string program;
  std::size_t i = ReadProgramName(command_text, SkipBlanks(command_text, 0), &program);
  if (EqualsIgnoringCase(program, "cmd") || EqualsIgnoringCase(program, "cmd.exe")) {
    i = SkipBlanks(command_text, i);
    std::string option;
    const std::size_t after_option = ReadProgramName(command_text, i, &option);
    if (EqualsIgnoringCase(option, "/c")) return PlanInterpreted(command_text.substr(after_option));
  }
  CommandPlan plan;
  plan.arguments = SplitCommandLine(command_text);
  if (plan.arguments.empty() || plan.arguments[0].empty()) return std::nullopt;
  return plan;
}

}  // namespace vexakey::platform