#include "vexakey/router_emulator/config.h"

#include <array>
#include <cstdint>

#include "des_answer.h"
#include "line_format.h"
#include "vexakey/base/hex.h"

namespace vexakey::router_emulator {

namespace {

constexpr std::size_t kMaxWanAddresses = 4;
constexpr std::size_t kMaxAccessCode = 29;

struct Entry {
  std::string_view line;
  std::vector<std::string_view> words;  // words[0] is the setting's name
};

using SettingReader = bool (*)(const Entry& entry, Config& config, std::string& error);

bool NeedWords(const Entry& entry, std::size_t min, std::size_t max, std::string& error) {
  const std::size_t values = entry.words.size() - 1;
  if (values >= min && values <= max) return true;
  error = min == max ? "takes " + std::to_string(min) + " value(s)"
                     : "takes " + std::to_string(min) + " to " + std::to_string(max) + " values";
  return false;
}

bool ReadAccount(const Entry& entry, Account& account, std::string& error) {
  if (!NeedWords(entry, 2, 2, error)) return false;
  account.user = entry.words[1];
  account.password = SecretText(entry.words[2]);
  return true;
}

bool ReadAdministrator(const Entry& entry, Config& config, std::string& error) {
  Account account;
  if (!ReadAccount(entry, account, error)) return false;
  config.administrator = std::move(account);
  return true;
}

bool ReadKeyAccount(const Entry& entry, Config& config, std::string& error) {
  Account account;
  if (!ReadAccount(entry, account, error)) return false;
  config.accounts.push_back(std::move(account));
  return true;
}

bool ReadGroup(const Entry& entry, Config& config, std::string& error) {
  const std::string_view name = AfterWords(entry.line, 1);
  if (name.empty()) {
    error = "needs a name";
    return false;
  }
  config.groups.emplace_back(name);
  return true;
}

bool ReadAccessCodeKey(const Entry& entry, Config& config, std::string& error) {
  if (entry.words.size() < 3) {
    error = "takes a serial, an access code and an optional group";
    return false;
  }
  if (entry.words[2].size() > kMaxAccessCode) {
    error = "access code longer than 29 characters";
    return false;
  }
  config.keys.push_back({std::string(entry.words[1]), DesKeyFromAccessCode(entry.words[2]),
                         std::string(AfterWords(entry.line, 3))});
  return true;
}

bool ReadDesKey(const Entry& entry, Config& config, std::string& error) {
  if (entry.words.size() < 3) {
    error = "takes a serial, a DES key in hex and an optional group";
    return false;
  }
  const std::string_view hex = entry.words[2];
  std::optional<std::vector<std::uint8_t>> bytes = base::DecodeHex(hex);
  if ((hex.size() != 16 && hex.size() != 32) || !bytes) {
    if (bytes) OPENSSL_cleanse(bytes->data(), bytes->size());
    error = "DES key must be 16 or 32 hex digits";
    return false;
  }
  config.keys.push_back({std::string(entry.words[1]), SecretBytes(*bytes), std::string(AfterWords(entry.line, 3))});
  OPENSSL_cleanse(bytes->data(), bytes->size());
  return true;
}

template <std::string Config::*Field>
bool ReadWord(const Entry& entry, Config& config, std::string& error) {
  if (!NeedWords(entry, 1, 1, error)) return false;
  config.*Field = entry.words[1];
  return true;
}

template <std::string TunnelSettings::*Field>
bool ReadTunnelWord(const Entry& entry, Config& config, std::string& error) {
  if (!NeedWords(entry, 1, 1, error)) return false;
  config.tunnel.*Field = entry.words[1];
  return true;
}

bool ReadPsk(const Entry& entry, Config& config, std::string& error) {
  if (!NeedWords(entry, 1, 1, error)) return false;
  config.tunnel.psk = SecretText(entry.words[1]);
  return true;
}

bool ReadWanAddress(const Entry& entry, Config& config, std::string& error) {
  if (!NeedWords(entry, 1, 1, error)) return false;
  if (config.wan_addresses.size() == kMaxWanAddresses) {
    error = "at most 4 router addresses";
    return false;
  }
  config.wan_addresses.emplace_back(entry.words[1]);
  return true;
}

bool ReadCertificate(const Entry& entry, Config& config, std::string& error) {
  config.server_cert = AfterWords(entry.line, 1);
  if (!config.server_cert.empty()) return true;
  error = "needs a text";
  return false;
}

bool ReadLineEnd(const Entry& entry, Config& config, std::string& error) {
  if (!NeedWords(entry, 1, 1, error)) return false;
  if (entry.words[1] == "crlf" || entry.words[1] == "lf") {
    config.line_end = entry.words[1] == "crlf" ? "\r\n" : "\n";
    return true;
  }
  error = "is crlf or lf";
  return false;
}

struct Setting {
  std::string_view name;
  SettingReader read;
};

constexpr std::array<Setting, 15> kSettings{{
    {"admin", ReadAdministrator},
    {"account", ReadKeyAccount},
    {"group", ReadGroup},
    {"key", ReadAccessCodeKey},
    {"deskey", ReadDesKey},
    {"version", ReadWord<&Config::version>},
    {"lanip", ReadTunnelWord<&TunnelSettings::lanip>},
    {"securesubnet", ReadTunnelWord<&TunnelSettings::securesubnet>},
    {"ike", ReadTunnelWord<&TunnelSettings::ike>},
    {"esp", ReadTunnelWord<&TunnelSettings::esp>},
    {"policy", ReadTunnelWord<&TunnelSettings::policy>},
    {"psk", ReadPsk},
    {"wanip", ReadWanAddress},
    {"cert", ReadCertificate},
    {"lineend", ReadLineEnd},
}};

const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : kSettings) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

}  // namespace

bool ParseConfig(std::string_view text, Config& config, std::string& error) {
  for (const SourceLine& line : EntryLines(text)) {
    const std::string_view setting_text = WithoutTrailingComment(line.text);
    const Entry entry{setting_text, Words(setting_text)};
    const std::string prefix = "line " + std::to_string(line.number) + ": ";
    const Setting* setting = FindSetting(entry.words[0]);
    if (!setting) {
      error = prefix + "unknown setting";  // the word itself could be a misplaced password
      return false;
    }
    std::string detail;
    if (!setting->read(entry, config, detail)) {
      error = prefix + std::string(setting->name) + " " + detail;
      // A value starting with '#' was taken for a comment; say so without showing it.
      if (setting_text.size() != line.text.size()) error += " (a '#' after a blank starts a comment)";
      return false;
    }
  }
  return true;
}

}  // namespace vexakey::router_emulator