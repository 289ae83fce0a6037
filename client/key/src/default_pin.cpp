#include "vexakey/key/default_pin.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "vexakey/base/hex.h"
#include "vexakey/key/key_state.h"
#include "vexakey/platform/data_protection.h"
#include "vexakey/settings/registry_value.h"

namespace vexakey::key {
namespace {

constexpr const char* kSettingPath = "SOFTWARE\\Vexa\\VexaKey\\DefaultPin";

}  // namespace

void LoadDefaultPin() {
  settings::CRegistry setting(kSettingPath, "", true);
  const auto sealed = base::DecodeHex(static_cast<std::string>(setting), base::HexCase::kLower);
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
  std::string text;
  if (!pin.empty()) {
    std::vector<std::uint8_t> sealed;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pin.data());
    if (platform::ProtectForUser({bytes, pin.size()}, &sealed) != platform::ProtectStatus::kOk) return false;
    text = base::Hex(sealed, base::HexCase::kLower);
  }
  if (settings::CRegistry(kSettingPath, "").Set(text) != platform::kErrorSuccess) return false;
  g_DefaultPin.Set(pin.empty() ? kFactoryDefaultPin : pin);
  return true;
}

}  // namespace vexakey::key