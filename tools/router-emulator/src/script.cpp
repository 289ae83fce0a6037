#include "vexakey/router_emulator/script.h"

#include <array>
#include <cstdint>

#include "line_format.h"

namespace vexakey::router_emulator {

namespace {

constexpr int kMaxOccurrence = 1000000;
constexpr int kMaxSeconds = 3600;
constexpr int kMinHttpStatus = 300;
constexpr int kMaxHttpStatus = 599;
constexpr std::uint64_t kMaxBodyBytes = std::uint64_t{4} << 30;

using ArgumentReader = bool (*)(std::string_view arguments, Rule& rule, std::string& error);

bool NoArguments(std::string_view arguments, Rule&, std::string& error) {
  if (arguments.empty()) return true;
  error = "takes no arguments";
  return false;
}

bool OneWord(std::string_view arguments, std::string& target, std::string& error) {
  const auto words = Words(arguments);
  if (words.size() == 1) {
    target = words[0];
    return true;
  }
  error = "takes one word";
  return false;
}

bool StatusValue(std::string_view arguments, Rule& rule, std::string& error) {
  return OneWord(arguments, rule.value, error);
}

bool StolenValues(std::string_view arguments, Rule& rule, std::string& error) {
  const auto words = Words(arguments);
  if (words.size() < 2) {
    error = "takes a status and an action text";
    return false;
  }
  rule.value = words[0];
  rule.stolen_action = AfterWords(arguments, 1);
  return true;
}

bool Seconds(std::string_view arguments, Rule& rule, std::string& error) {
  const auto seconds = ParseCount(arguments, kMaxSeconds);
  if (!seconds) {
    error = "takes a number of seconds from 0 to 3600";
    return false;
  }
  rule.seconds = *seconds;
  return true;
}

// Only statuses that make an HTTP client give up: 2xx would be saved as a reply, and
// 1xx are interim answers that the client would wait past.
bool HttpStatus(std::string_view arguments, Rule& rule, std::string& error) {
  const auto status = ParseCount(arguments, kMaxHttpStatus);
  if (!status || *status < kMinHttpStatus) {
    error = "takes an HTTP status from 300 to 599";
    return false;
  }
  rule.http_status = *status;
  return true;
}

bool BodyBytes(std::string_view arguments, Rule& rule, std::string& error) {
  const auto bytes = ParseLargeCount(arguments, kMaxBodyBytes);
  if (!bytes) {
    error = "takes a number of bytes from 0 to 4294967296 (4 GiB)";
    return false;
  }
  rule.bytes = *bytes;
  return true;
}

bool RawText(std::string_view arguments, Rule& rule, std::string& error) {
  auto text = DecodeEscapes(arguments);
  if (!text) {
    error = "knows only the escapes \\r, \\n, \\t and \\\\";
    return false;
  }
  rule.value = std::move(*text);
  return true;
}

struct ActionEntry {
  std::string_view name;
  Action action;
  ArgumentReader read;
};

constexpr std::array<ActionEntry, 11> kActions{{
    {"normal", Action::kNormal, NoArguments},
    {"status", Action::kStatus, StatusValue},
    {"version", Action::kVersion, StatusValue},
    {"stolen", Action::kStolen, StolenValues},
    {"hang", Action::kHang, Seconds},
    {"drop", Action::kDrop, NoArguments},
    {"noeol", Action::kNoLineEnd, NoArguments},
    {"raw", Action::kRaw, RawText},
    {"http", Action::kHttp, HttpStatus},
    {"slow", Action::kSlow, Seconds},
    {"huge", Action::kHuge, BodyBytes},
}};

const ActionEntry* FindAction(std::string_view name) {
  for (const ActionEntry& entry : kActions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

const ActionEntry* FindAction(Action action) {
  for (const ActionEntry& entry : kActions) {
    if (entry.action == action) return &entry;
  }
  return nullptr;
}

// "<request>" or "<request>:<n>".
bool ReadTarget(std::string_view word, Rule& rule, std::string& error) {
  const std::size_t colon = word.find(':');
  const auto request = RequestNameFrom(word.substr(0, colon));
  if (!request) {
    error = "unknown request \"" + std::string(word.substr(0, colon)) + "\"";
    return false;
  }
  rule.request = *request;
  rule.occurrence = 0;
  if (colon == std::string_view::npos) return true;
  const auto occurrence = ParseCount(word.substr(colon + 1), kMaxOccurrence);
  if (!occurrence || *occurrence == 0) {
    error = "the occurrence after ':' must be a number from 1";
    return false;
  }
  rule.occurrence = *occurrence;
  return true;
}

}  // namespace

const Rule* Script::Find(RequestName request, int occurrence) const {
  const Rule* every = nullptr;
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (it->request != request) continue;
    if (it->occurrence == occurrence) return &*it;
    if (it->occurrence == 0 && !every) every = &*it;
  }
  return every;
}

bool ParseRule(std::string_view line, Rule& rule, std::string& error) {
  const auto words = Words(line);
  if (words.size() < 2) {
    error = "a rule needs a request and an action";
    return false;
  }
  Rule parsed;
  if (!ReadTarget(words[0], parsed, error)) return false;
  const ActionEntry* entry = FindAction(words[1]);
  if (!entry) {
    error = "unknown action \"" + std::string(words[1]) + "\"";
    return false;
  }
  parsed.action = entry->action;
  std::string detail;
  if (!entry->read(AfterWords(line, 2), parsed, detail)) {
    error = std::string(entry->name) + " " + detail;
    return false;
  }
  rule = std::move(parsed);
  return true;
}

bool ParseScript(std::string_view text, Script& script, std::string& error) {
  for (const SourceLine& line : EntryLines(text)) {
    Rule rule;
    std::string detail;
    if (!ParseRule(line.text, rule, detail)) {
      error = "line " + std::to_string(line.number) + ": " + detail;
      return false;
    }
    script.Add(std::move(rule));
  }
  return true;
}

std::string Describe(const Rule& rule) {
  std::string text(NameOf(rule.request));
  if (rule.occurrence) text += ":" + std::to_string(rule.occurrence);
  const ActionEntry* entry = FindAction(rule.action);
  text += " ";
  text += entry ? entry->name : "?";
  switch (rule.action) {
    case Action::kStatus:
    case Action::kVersion: text += " " + rule.value; break;
    case Action::kStolen: text += " " + rule.value + " " + rule.stolen_action; break;
    case Action::kHang:
    case Action::kSlow: text += " " + std::to_string(rule.seconds); break;
    case Action::kHttp: text += " " + std::to_string(rule.http_status); break;
    case Action::kHuge: text += " " + std::to_string(rule.bytes); break;
    case Action::kRaw: text += " (" + std::to_string(rule.value.size()) + " characters)"; break;
    default: break;
  }
  return text;
}

}  // namespace vexakey::router_emulator