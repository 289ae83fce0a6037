// The PIN kept for auto connect: sealed for the user in the registry, never in the clear,
// and gone whenever the auto-connect Run value is emptied.
#include "vexakey/startup/auto_connect_pin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "startup_world.h"
#include "vexakey/platform/registry.h"
#include "vexakey/settings/registry_value.h"
#include "vexakey/startup/run_values.h"

namespace {

using startup_test::FileText;
using startup_test::StartupWorld;

constexpr const char* kPin = "73915826";

struct StoredValue {
  vexakey::platform::RegStatus status = vexakey::platform::kErrorFileNotFound;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
};

StoredValue ReadStoredValue() {
  StoredValue stored;
  vexakey::platform::RegistryStore& store = vexakey::settings::TheRegistryStore();
  vexakey::platform::RegistryKey key;
  if (store.OpenKey(vexakey::platform::RegistryRoot::kCurrentUser, vexakey::startup::kAutoConnectPinKey,
                    vexakey::platform::RegistryAccess::kRead, &key) != vexakey::platform::kErrorSuccess) {
    return stored;
  }
  std::uint32_t size = 0;
  stored.status = store.QueryValue(key, vexakey::startup::kAutoConnectPinValue, &stored.type, nullptr, &size);
  if (stored.status == vexakey::platform::kErrorSuccess) {
    stored.bytes.resize(size);
    stored.status =
        store.QueryValue(key, vexakey::startup::kAutoConnectPinValue, &stored.type, stored.bytes.data(), &size);
  }
  return stored;
}

// An empty part would match at the start of any non-empty bytes, so pass a real text to look for.
bool Contains(const std::vector<std::uint8_t>& bytes, std::string_view part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(AutoConnectPin, KeptSealedAsBinaryAndGivenBackToTheSameUser) {
  StartupWorld world;
  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin(kPin));
  const StoredValue stored = ReadStoredValue();
  ASSERT_EQ(stored.status, vexakey::platform::kErrorSuccess);
  EXPECT_EQ(stored.type, vexakey::platform::kRegBinary);
  EXPECT_GT(stored.bytes.size(), std::string_view(kPin).size());
  EXPECT_FALSE(Contains(stored.bytes, kPin));
  EXPECT_EQ(FileText(world.Hive()).find(kPin), std::string::npos);

  std::string pin = "untouched";
  ASSERT_TRUE(vexakey::startup::StoredAutoConnectPin(&pin));
  EXPECT_EQ(pin, kPin);

  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin("1234"));  // a new PIN replaces the old one
  ASSERT_TRUE(vexakey::startup::StoredAutoConnectPin(&pin));
  EXPECT_EQ(pin, "1234");
}

TEST(AutoConnectPin, NothingKeptOrNothingReadableGivesNoPin) {
  StartupWorld world;
  std::string pin = "untouched";
  EXPECT_FALSE(vexakey::startup::StoredAutoConnectPin(&pin));
  EXPECT_FALSE(vexakey::startup::KeepAutoConnectPin(""));
  EXPECT_FALSE(vexakey::startup::StoredAutoConnectPin(&pin));

  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin(kPin));
  {
    // Another user's key (or a key made anew) cannot unseal it.
    const test_support::ScopedEnv other("VEXAKEY_DATA_PROTECTION_DIR", (world.dir.path() / "other-key").string());
    EXPECT_FALSE(vexakey::startup::StoredAutoConnectPin(&pin));
  }
  // Bytes that are not what was sealed are refused, not read as a PIN.
  StoredValue stored = ReadStoredValue();
  stored.bytes.back() ^= 0x01;
  vexakey::platform::RegistryKey key;
  ASSERT_EQ(vexakey::settings::TheRegistryStore().OpenKey(vexakey::platform::RegistryRoot::kCurrentUser,
                                                          vexakey::startup::kAutoConnectPinKey,
                                                          vexakey::platform::RegistryAccess::kWrite, &key),
            vexakey::platform::kErrorSuccess);
  ASSERT_EQ(vexakey::settings::TheRegistryStore().SetValue(key, vexakey::startup::kAutoConnectPinValue,
                                                           vexakey::platform::kRegBinary, stored.bytes.data(),
                                                           static_cast<std::uint32_t>(stored.bytes.size())),
            vexakey::platform::kErrorSuccess);
  EXPECT_FALSE(vexakey::startup::StoredAutoConnectPin(&pin));
  EXPECT_EQ(pin, "untouched");
}

TEST(AutoConnectPin, ForgetDeletesTheValueAndIsQuietWhenNoneIsKept) {
  StartupWorld world;
  EXPECT_TRUE(vexakey::startup::ForgetAutoConnectPin());  // neither key nor value there yet
  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin(kPin));
  EXPECT_TRUE(vexakey::startup::ForgetAutoConnectPin());
  EXPECT_EQ(ReadStoredValue().status, vexakey::platform::kErrorFileNotFound);
  EXPECT_TRUE(vexakey::startup::ForgetAutoConnectPin());
}

TEST(AutoConnectPin, GoesWithTheAutoConnectValueAndNowhereElse) {
  StartupWorld world;
  const std::string auto_start = "/opt/vexakey" + std::string(vexakey::startup::kAutoStartCommand);
  vexakey::startup::WriteRunValue(vexakey::startup::kAutoStartValue, auto_start);
  ASSERT_TRUE(vexakey::startup::KeepAutoConnectPin(kPin));

  // Writing the value again, or any other value, keeps the PIN.
  vexakey::startup::WriteRunValue(vexakey::startup::kAutoStartValue, auto_start);
  vexakey::startup::WriteRunValue(vexakey::startup::kUserStartValue, "");
  vexakey::startup::WriteRunValue(vexakey::startup::kCloseValue, "");
  std::string pin;
  EXPECT_TRUE(vexakey::startup::StoredAutoConnectPin(&pin));
  for (const auto& file : std::filesystem::directory_iterator(world.Autostart())) {
    EXPECT_EQ(FileText(file.path()).find(kPin), std::string::npos) << file.path();
  }
  EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kAutoStartValue).find(kPin), std::string::npos);

  vexakey::startup::WriteRunValue(vexakey::startup::kAutoStartValue, "");
  EXPECT_EQ(ReadStoredValue().status, vexakey::platform::kErrorFileNotFound);
  EXPECT_FALSE(vexakey::startup::StoredAutoConnectPin(&pin));
}

}  // namespace
