#include "vexakey/startup/auto_connect_pin.h"

#include <cstdint>
#include <vector>

#include "vexakey/platform/data_protection.h"
#include "vexakey/platform/registry.h"
#include "vexakey/settings/registry_value.h"

namespace vexakey::startup {
namespace {

using vexakey::platform::RegistryAccess;
using vexakey::platform::RegistryRoot;

}  // namespace

bool KeepAutoConnectPin(std::string_view pin) {
  if (pin.empty()) return false;
  std::vector<std::uint8_t> sealed;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pin.data());
  if (platform::ProtectForUser({bytes, pin.size()}, &sealed) != platform::ProtectStatus::kOk) return false;
  platform::RegistryStore& store = settings::TheRegistryStore();
  platform::RegistryKey key;
  if (store.CreateKey(RegistryRoot::kCurrentUser, kAutoConnectPinKey, RegistryAccess::kWrite, &key) !=
      platform::kErrorSuccess) {
    return false;
  }
  const platform::RegStatus status = store.SetValue(key, kAutoConnectPinValue, platform::kRegBinary, sealed.data(),
                                                    static_cast<std::uint32_t>(sealed.size()));
  key.Close();
  return status == platform::kErrorSuccess;
}

bool ForgetAutoConnectPin() {
  platform::RegistryStore& store = settings::TheRegistryStore();
  platform::RegistryKey key;
  const platform::RegStatus opened =
      store.OpenKey(RegistryRoot::kCurrentUser, kAutoConnectPinKey, RegistryAccess::kWrite, &key);
  if (opened == platform::kErrorFileNotFound) return true;
  if (opened != platform::kErrorSuccess) return false;
  const platform::RegStatus status = store.DeleteValue(key, kAutoConnectPinValue);
  key.Close();
  return status == platform::kErrorSuccess || status == platform::kErrorFileNotFound;
}

bool StoredAutoConnectPin(std::string* pin) {
  platform::RegistryStore& store = settings::TheRegistryStore();
  platform::RegistryKey key;
  if (store.OpenKey(RegistryRoot::kCurrentUser, kAutoConnectPinKey, RegistryAccess::kRead, &key) !=
      platform::kErrorSuccess) {
    return false;
  }
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  std::vector<std::uint8_t> sealed;
  platform::RegStatus status = store.QueryValue(key, kAutoConnectPinValue, &type, nullptr, &size);
  if (status == platform::kErrorSuccess && type == platform::kRegBinary) {
    sealed.resize(size);
    status = store.QueryValue(key, kAutoConnectPinValue, &type, sealed.data(), &size);
  }
  key.Close();
  if (status != platform::kErrorSuccess || type != platform::kRegBinary || sealed.empty()) return false;
  platform::SecretBytes plain;
  if (platform::UnprotectForUser(sealed, &plain) != platform::ProtectStatus::kOk || plain.size() == 0) return false;
  const auto view = plain.view();
  pin->assign(reinterpret_cast<const char*>(view.data()), view.size());
  return true;
}

}  // namespace vexakey::startup