#include "client/app/command_switches.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace client {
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
std::vector<std::string_view> SwitchTokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!IsSeparator(line[i])) continue;
    std::size_t end = i + 1;
    while (end < line.size() && !IsBlank(line[end]) && !IsSeparator(line[end])) ++end;
    tokens.push_back(line.substr(i + 1, end - i - 1));
  }
  return tokens;
}

}  // namespace

constexpr std::string_view kAutoStartSwitch = "-A";

bool IsAutoStart(std::string_view command_line) {
  return command_line.find(kAutoStartSwitch) != std::string_view::npos;
}

bool IsAutoStart(std::span<char* const> arguments) {
  // Joining adds blanks and quotes only at an argument's ends, so no "-A" spans two.
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const char* argument) { return argument && IsAutoStart(std::string_view(argument)); });
}

std::string AutoStartPin(std::string_view command_line) {
  const auto at = command_line.find(kPinSwitch);
  if (at == std::string_view::npos) return {};
  return std::string(command_line.substr(at + kPinSwitch.size(), kAutoStartPinMax));
}

std::string TakeAutoStartPin(std::span<char*> arguments) {
  std::string pin;
  std::size_t left = 0;  // PIN characters still to take; the joining blank counts as one
  for (char* argument : arguments) {
    if (!argument) continue;
    const std::string_view text(argument);
    std::size_t from = 0;
    if (left == 0) {
      const auto at = text.find(kPinSwitch);
      if (at == std::string_view::npos) continue;
      from = at + kPinSwitch.size();
      left = kAutoStartPinMax;
    } else {
      pin += ' ';  // the blank between this argument and the one before
      --left;
    }
    const std::size_t taken = std::min(left, text.size() - from);
    pin.append(argument + from, taken);
    std::fill_n(argument + from, taken, '*');
    left -= taken;
    if (left == 0) break;
  }
  return pin;
}

ComSwitch FindComSwitch(std::string_view command_line) {
  const auto tokens = SwitchTokens(command_line);
  for (const SwitchName& entry : kComSwitches) {
    for (std::string_view token : tokens) {
      if (EqualNoCase(token, entry.name)) return entry.which;
    }
  }
  return ComSwitch::kNone;
}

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

std::string KeptCommandLine(const std::vector<std::string>& arguments, bool automatic) {
  std::string line = JoinCommandLine(arguments);
  if (automatic && !IsAutoStart(line)) line += ' ' + std::string(kAutoStartSwitch);
  return line;
}

}  // namespace client
