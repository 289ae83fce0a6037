// A registry store on hive files in a private temporary directory, with its log lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "temp_dir.h"
#include "vexakey/platform/registry.h"

namespace registry_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
// A REG_SZ as a Windows program stores it: the text and its terminating NUL.
inline Bytes SzBytes(std::string_view text) {
  Bytes bytes = BytesOf(text);
  bytes.push_back(0);
  return bytes;
}

class RegistryTest : public ::testing::Test {
 protected:
  vexakey::platform::RegistryStore NewStore() {
    return vexakey::platform::RegistryStore([this](const std::string& line) { log_.push_back(line); });
  }

  // Sets a value through a key made for the purpose; fails the test on error.
  void Set(vexakey::platform::RegistryRoot root, std::string_view path, std::string_view name, std::uint32_t type,
           const Bytes& data) {
    vexakey::platform::RegistryKey key;
    ASSERT_EQ(store_.CreateKey(root, path, vexakey::platform::RegistryAccess::kWrite, &key),
              vexakey::platform::kErrorSuccess);
    ASSERT_EQ(store_.SetValue(key, name, type, data.data(), static_cast<std::uint32_t>(data.size())),
              vexakey::platform::kErrorSuccess);
  }

  // Reads a value whole the way Windows callers do: size first, then the bytes.
  vexakey::platform::RegStatus Get(const vexakey::platform::RegistryStore& store, vexakey::platform::RegistryRoot root,
                                   std::string_view path, std::string_view name, std::uint32_t* type, Bytes* data) {
    vexakey::platform::RegistryKey key;
    vexakey::platform::RegStatus status = store.OpenKey(root, path, vexakey::platform::RegistryAccess::kRead, &key);
    if (status != vexakey::platform::kErrorSuccess) return status;
    std::uint32_t size = 0;
    status = store.QueryValue(key, name, type, nullptr, &size);
    if (status != vexakey::platform::kErrorSuccess) return status;
    data->assign(size, 0);
    return store.QueryValue(key, name, type, data->data(), &size);
  }

  std::filesystem::path HivePath() const { return dir_.path() / "hkcu.reg"; }

  test_support::TempDir dir_;
  test_support::ScopedEnv registry_dir_{"VEXAKEY_REGISTRY_DIR", dir_.path().string()};
  std::vector<std::string> log_;
  vexakey::platform::RegistryStore store_ = NewStore();
};

}  // namespace registry_test
