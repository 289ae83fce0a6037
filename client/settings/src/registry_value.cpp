#include "vexakey/settings/registry_value.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

namespace vexakey::settings {
namespace {

platform::RegistryLog& LogSink() {
  static platform::RegistryLog sink;
  return sink;
}

std::string TrimBackslashes(const std::string& text) {
  const auto first = text.find_first_not_of('\\');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of('\\');
  return text.substr(first, last - first + 1);
}

}  // namespace

platform::RegistryStore& TheRegistryStore() {
  // Made again when the hive location changes (tests point it at their own directory).
  static std::optional<platform::RegistryStore> store;
  const platform::RegistryLocation where = platform::DefaultRegistryLocation();
  if (!store || store->location().current_user != where.current_user ||
      store->location().local_machine != where.local_machine) {
    store.emplace(where, [](const std::string& line) {
      if (LogSink()) LogSink()(line);
    });
  }
  return *store;
}

void SetRegistryLog(platform::RegistryLog log) { LogSink() = std::move(log); }

CRegistry::CRegistry(const std::string& path, const std::string& default_text, bool force, platform::RegistryRoot root)
    : root_(root), default_(default_text), force_(force) {
  // Split at the last backslash once the leading ones are gone; both parts lose the
  // backslashes at their ends.
  const std::string trimmed = path.substr(std::min(path.find_first_not_of('\\'), path.size()));
  const auto split = trimmed.rfind('\\');
  if (split == std::string::npos) {
    value_name_ = TrimBackslashes(trimmed);
  } else {
    subkey_ = TrimBackslashes(trimmed.substr(0, split));
    value_name_ = TrimBackslashes(trimmed.substr(split + 1));
  }
  Read();
}

CRegistry::operator std::string() {
  if (!read_ || force_) return Read();
  return cached_;
}

CRegistry& CRegistry::operator=(const std::string& text) {
  if (text != cached_ || force_) {
    cached_ = text;
    Write();
  }
  return *this;
}

platform::RegStatus CRegistry::Set(const std::string& text) {
  cached_ = text;
  return Write();
}

std::string CRegistry::Read() {
  assert(!value_name_.empty() && "a registry value needs a name");
  platform::RegistryStore& store = TheRegistryStore();
  platform::RegistryKey key;
  if (store.OpenKey(root_, subkey_, platform::RegistryAccess::kRead, &key) != platform::kErrorSuccess) return default_;
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  if (store.QueryValue(key, value_name_, &type, nullptr, &size) != platform::kErrorSuccess) return default_;
  std::vector<std::uint8_t> data(size);
  if (store.QueryValue(key, value_name_, &type, data.data(), &size) != platform::kErrorSuccess) return default_;
  // A text value carries its terminating NUL.
  std::string text(data.begin(), data.begin() + size);
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  cached_ = text;
  read_ = true;
  key.Close();
  return cached_;
}

platform::RegStatus CRegistry::Write() {
  assert(!value_name_.empty() && "a registry value needs a name");
  platform::RegistryStore& store = TheRegistryStore();
  platform::RegistryKey key;
  if (platform::RegStatus status = store.CreateKey(root_, subkey_, platform::RegistryAccess::kWrite, &key);
      status != platform::kErrorSuccess) {
    return status;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(cached_.c_str());
  const platform::RegStatus status =
      store.SetValue(key, value_name_, platform::kRegSz, bytes, static_cast<std::uint32_t>(cached_.size() + 1));
  if (status == platform::kErrorSuccess) read_ = true;
  const platform::RegStatus closed = key.Close();
  return status == platform::kErrorSuccess ? closed : status;
}

}  // namespace vexakey::settings
