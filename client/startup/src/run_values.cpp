#include "vexakey/startup/run_values.h"

#include <cstdint>
#include <vector>

#include "vexakey/platform/registry.h"
#include "vexakey/settings/registry_value.h"
#include "vexakey/startup/auto_connect_pin.h"
#include "vexakey/startup/autostart_entries.h"

namespace vexakey::startup {
namespace {

std::string RunPath(std::string_view name) { return std::string(kRunKey) + "\\" + std::string(name); }

std::string SoftKeyKey() { return std::string(kSoftKeyParentKey) + "\\" + std::string(kSoftKeySubkey); }

// Room for one character and its NUL: a flag "1" takes 2 bytes.
constexpr std::uint32_t kSoftKeyReadBytes = 2;

}  // namespace

std::string ReadRunValue(std::string_view name) { return settings::CRegistry(RunPath(name), ""); }

void WriteRunValue(std::string_view name, const std::string& text) {
  settings::CRegistry(RunPath(name), "").Set(text);  // written even when the text was already there
  // Whoever turns auto connect off, the PIN kept for it goes with it.
  if (name == kAutoStartValue && text.empty()) ForgetAutoConnectPin();
  MirrorRunValue(name, text);  // failures are not reported, as for the registry
}

std::optional<std::string> ReadSoftKeyFlag() {
  platform::RegistryStore& store = settings::TheRegistryStore();
  platform::RegistryKey key;
  if (store.OpenKey(platform::RegistryRoot::kLocalMachine, SoftKeyKey(), platform::RegistryAccess::kRead, &key) !=
      platform::kErrorSuccess) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(kSoftKeyReadBytes);
  std::uint32_t size = kSoftKeyReadBytes;
  const platform::RegStatus status = store.QueryValue(key, "", nullptr, data.data(), &size);
  key.Close();
  if (status != platform::kErrorSuccess) return std::nullopt;
  const std::string text(data.begin(), data.begin() + size);
  return text.substr(0, text.find('\0'));  // the stored text carries its NUL
}

void WriteSoftKeyFlag(std::string_view flag) {
  platform::RegistryStore& store = settings::TheRegistryStore();
  platform::RegistryKey key;
  if (store.CreateKey(platform::RegistryRoot::kLocalMachine, SoftKeyKey(), platform::RegistryAccess::kWrite, &key) !=
      platform::kErrorSuccess) {
    return;
  }
  std::string text(flag);
  text.push_back('\0');
  store.SetValue(key, "", platform::kRegSz, reinterpret_cast<const std::uint8_t*>(text.data()),
                 static_cast<std::uint32_t>(text.size()));
  key.Close();
}

}  // namespace vexakey::startup