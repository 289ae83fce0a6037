#include "client/key/default_pin.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "client/key/key_state.h"
#include "platform/data_protection.h"
#include "registry_value.h"

namespace vexakey {
namespace {

constexpr const char* kSettingPath = "SOFTWARE\\Vexa\\VexaKey\\DefaultPin";

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace

void LoadDefaultPin() {
  CRegistry setting(kSettingPath, "", true);
  const auto sealed = FromHex(setting);
  platform::SecretBytes plain;
  if (sealed && !sealed->empty() && platform::UnprotectForUser(*sealed, &plain) == platform::ProtectStatus::kOk &&
      plain.size() > 0) {
    const auto view = plain.view();
    g_DefaultPin.Set(std::string_view(reinterpret_cast<const char*>(view.data()), view.size()));
    return;
  }
  g_DefaultPin.Set(kFactoryDefaultPin);
}

bool StoreDefaultPin(std::string_view pin) {
  CRegistry setting(kSettingPath, "", true);
  std::string text;
  if (!pin.empty()) {
    std::vector<std::uint8_t> sealed;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pin.data());
    if (platform::ProtectForUser({bytes, pin.size()}, &sealed) != platform::ProtectStatus::kOk) return false;
    text = ToHex(sealed);
  }
  setting = text;
  if (setting.Write() != platform::kErrorSuccess) return false;  // the assignment does not tell
  g_DefaultPin.Set(pin.empty() ? kFactoryDefaultPin : pin);
  return true;
}

}  // namespace vexakey
