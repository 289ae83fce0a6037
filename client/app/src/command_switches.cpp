#include "vexakey/app/command_switches.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace vexakey::app {
namespace {

struct SwitchName {
  std::string_view name;
  ComSwitch which;
};

// Registration first: start-up looks for it before the framework's own parser runs.
constexpr std::array<SwitchName, 4> kComSwitches = {{
    {"RegServer", ComSwitch::kRegServer},
    {"UnregServer", ComSwitch::kUnregServer},
    {"Embedding", ComSwitch::kEmbedding},
    {"Automation", ComSwitch::kAutomation},
}};

bool IsSeparator(char c) { return c == '-' || c == '/'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The tokens that follow a '-' or '/': each runs to the next blank, '-' or '/'.
std::vector<std::string_view> SwitchTokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsSeparator(text[i])) continue;
    std::size_t end = i + 1;
    while (end < text.size() && !IsBlank(text[end]) && !IsSeparator(text[end])) ++end;
    tokens.push_back(text.substr(i + 1, end - i - 1));
  }
  return tokens;
}

// The arguments after the program's path; null ones are left out.
std::vector<std::string_view> ArgumentsAfterProgram(std::span<char* const> arguments) {
  std::vector<std::string_view> texts;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i]) texts.emplace_back(arguments[i]);
  }
  return texts;
}

bool IsPinSwitch(const char* argument) { return argument && std::string_view(argument).starts_with(kPinSwitch); }

// The index of the first argument after the program's path that begins with "-P:", or
// the number of arguments when none does.
std::size_t PinSwitchIndex(std::span<char* const> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (IsPinSwitch(arguments[i])) return i;
  }
  return arguments.size();
}

// Moves up to `left` characters of `text` to the end of `pin` and leaves '*' in their
// place; `left` counts down.
void TakeCharacters(char* text, std::string& pin, std::size_t& left) {
  const std::size_t taken = std::min(left, std::strlen(text));
  pin.append(text, taken);
  std::fill_n(text, taken, '*');
  left -= taken;
}

}  // namespace

bool IsAutoStart(std::span<char* const> arguments) {
  const auto texts = ArgumentsAfterProgram(arguments);
  return std::find(texts.begin(), texts.end(), kAutoStartSwitch) != texts.end();
}

bool HasPinSwitch(std::span<char* const> arguments) { return PinSwitchIndex(arguments) < arguments.size(); }

std::string TakeAutoStartPin(std::span<char*> arguments) {
  const std::size_t at = PinSwitchIndex(arguments);
  if (at == arguments.size()) return {};
  std::string pin;
  std::size_t left = kAutoStartPinMax;
  TakeCharacters(arguments[at] + kPinSwitch.size(), pin, left);
  for (std::size_t i = at + 1; i < arguments.size() && left > 0; ++i) {
    if (!arguments[i]) continue;
    pin += ' ';  // the blank between this argument and the one before
    --left;
    TakeCharacters(arguments[i], pin, left);
  }
  return pin;
}

ComSwitch FindComSwitch(std::span<char* const> arguments) {
  std::vector<std::string_view> tokens;
  for (std::string_view text : ArgumentsAfterProgram(arguments)) {
    const auto found = SwitchTokens(text);
    tokens.insert(tokens.end(), found.begin(), found.end());
  }
  for (const SwitchName& entry : kComSwitches) {
    for (std::string_view token : tokens) {
      if (EqualNoCase(token, entry.name)) return entry.which;
    }
  }
  return ComSwitch::kNone;
}

// Only the program path, the first argument, is quoted when it holds a blank or tab; later
// arguments go in as they are.
std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (i > 0) line += ' ';
    const bool quote = i == 0 && argument.find_first_of(" \t") != std::string::npos;
    line += quote ? '"' + argument + '"' : argument;
  }
  return line;
}

}  // namespace vexakey::app