#include "vexakey/router_emulator/key_registry.h"

namespace vexakey::router_emulator {

namespace {
constexpr std::string_view kSoftKeyPrefix = "softkey_";
}  // namespace

KeyRecord* KeyRegistry::Find(std::string_view serial) {
  const auto it = records_.find(serial);
  return it == records_.end() ? nullptr : &it->second;
}

KeyRecord& KeyRegistry::Open(std::string_view serial) {
  auto it = records_.find(serial);
  if (it == records_.end()) it = records_.emplace(std::string(serial), KeyRecord{}).first;
  return it->second;
}

KeyRecord& KeyRegistry::Provision(std::string_view serial, SecretBytes des_key, std::string group) {
  KeyRecord& record = Open(serial);
  record = KeyRecord{};
  record.des_key = std::move(des_key);
  record.group = std::move(group);
  return record;
}

bool IsSoftKeySerial(std::string_view serial) { return serial.starts_with(kSoftKeyPrefix); }

std::string SerialForLog(std::string_view serial) {
  if (!IsSoftKeySerial(serial)) return std::string(serial);
  // The user name may hold '_' itself; cutting at its first one hides more, never less.
  const std::string_view user = serial.substr(kSoftKeyPrefix.size());
  return std::string(kSoftKeyPrefix) + std::string(user.substr(0, user.find('_'))) + "_***";
}

}  // namespace vexakey::router_emulator