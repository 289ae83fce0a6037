// The PIN kept for auto connect: sealed for the user in the registry, never in the clear,
// and gone whenever the auto-connect Run value is emptied.
#include "vexakey/startup/auto_connect_pin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vexakey/startup/run_values.h"
#include "platform/registry.h"
#include "vexakey/settings/registry_value.h"
#include "startup_world.h"

namespace {

using startup_test::FileText;
using startup_test::StartupWorld;

constexpr const char* kPin = "73915826";

struct StoredValue {
  platform::RegStatus status = platform::kErrorFileNotFound;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
};

StoredValue ReadStoredValue() {
  StoredValue stored;
  platform::RegistryStore& store = TheRegistryStore();
  platform::RegistryKey key;
  if (store.OpenKey(platform::RegistryRoot::kCurrentUser, client::kAutoConnectPinKey, platform::RegistryAccess::kRead,
                    &key) != platform::kErrorSuccess) {
    return stored;
  }
  std::uint32_t size = 0;
  stored.status = store.QueryValue(key, client::kAutoConnectPinValue, &stored.type, nullptr, &size);
  if (stored.status == platform::kErrorSuccess) {
    stored.bytes.resize(size);
    stored.status = store.QueryValue(key, client::kAutoConnectPinValue, &stored.type, stored.bytes.data(), &size);
  }
  return stored;
}

bool Contains(const std::vector<std::uint8_t>& bytes, std::string_view part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(AutoConnectPin, KeptSealedAsBinaryAndGivenBackToTheSameUser) {
  StartupWorld world;
  ASSERT_TRUE(client::KeepAutoConnectPin(kPin));
  const StoredValue stored = ReadStoredValue();
  ASSERT_EQ(stored.status, platform::kErrorSuccess);
  EXPECT_EQ(stored.type, platform::kRegBinary);
  EXPECT_GT(stored.bytes.size(), std::string_view(kPin).size());
  EXPECT_FALSE(Contains(stored.bytes, kPin));
  EXPECT_EQ(FileText(world.Hive()).find(kPin), std::string::npos);

  std::string pin = "untouched";
  ASSERT_TRUE(client::StoredAutoConnectPin(&pin));
  EXPECT_EQ(pin, kPin);

  ASSERT_TRUE(client::KeepAutoConnectPin("1234"));  // a new PIN replaces the old one
  ASSERT_TRUE(client::StoredAutoConnectPin(&pin));
  EXPECT_EQ(pin, "1234");
}

TEST(AutoConnectPin, NothingKeptOrNothingReadableGivesNoPin) {
  StartupWorld world;
  std::string pin = "untouched";
  EXPECT_FALSE(client::StoredAutoConnectPin(&pin));
  EXPECT_FALSE(client::KeepAutoConnectPin(""));
  EXPECT_FALSE(client::StoredAutoConnectPin(&pin));

  ASSERT_TRUE(client::KeepAutoConnectPin(kPin));
  {
    // Another user's key (or a key made anew) cannot unseal it.
    const test_support::ScopedEnv other("VEXAKEY_DATA_PROTECTION_DIR", (world.dir.path() / "other-key").string());
    EXPECT_FALSE(client::StoredAutoConnectPin(&pin));
  }
  // Bytes that are not what was sealed are refused, not read as a PIN.
  StoredValue stored = ReadStoredValue();
  stored.bytes.back() ^= 0x01;
  platform::RegistryKey key;
  ASSERT_EQ(TheRegistryStore().OpenKey(platform::RegistryRoot::kCurrentUser, client::kAutoConnectPinKey,
                                       platform::RegistryAccess::kWrite, &key),
            platform::kErrorSuccess);
  ASSERT_EQ(TheRegistryStore().SetValue(key, client::kAutoConnectPinValue, platform::kRegBinary, stored.bytes.data(),
                                        static_cast<std::uint32_t>(stored.bytes.size())),
            platform::kErrorSuccess);
  EXPECT_FALSE(client::StoredAutoConnectPin(&pin));
  EXPECT_EQ(pin, "untouched");
}

TEST(AutoConnectPin, ForgetDeletesTheValueAndIsQuietWhenNoneIsKept) {
  StartupWorld world;
  EXPECT_TRUE(client::ForgetAutoConnectPin());  // neither key nor value there yet
  ASSERT_TRUE(client::KeepAutoConnectPin(kPin));
  EXPECT_TRUE(client::ForgetAutoConnectPin());
  EXPECT_EQ(ReadStoredValue().status, platform::kErrorFileNotFound);
  EXPECT_TRUE(client::ForgetAutoConnectPin());
}

TEST(AutoConnectPin, GoesWithTheAutoConnectValueAndNowhereElse) {
  StartupWorld world;
  const std::string auto_start = "/opt/vexakey" + std::string(client::kAutoStartCommand);
  client::WriteRunValue(client::kAutoStartValue, auto_start);
  ASSERT_TRUE(client::KeepAutoConnectPin(kPin));

  // Writing the value again, or any other value, keeps the PIN.
  client::WriteRunValue(client::kAutoStartValue, auto_start);
  client::WriteRunValue(client::kUserStartValue, "");
  client::WriteRunValue(client::kCloseValue, "");
  std::string pin;
  EXPECT_TRUE(client::StoredAutoConnectPin(&pin));
  for (const auto& file : std::filesystem::directory_iterator(world.Autostart())) {
    EXPECT_EQ(FileText(file.path()).find(kPin), std::string::npos) << file.path();
  }
  EXPECT_EQ(client::ReadRunValue(client::kAutoStartValue).find(kPin), std::string::npos);

  client::WriteRunValue(client::kAutoStartValue, "");
  EXPECT_EQ(ReadStoredValue().status, platform::kErrorFileNotFound);
  EXPECT_FALSE(client::StoredAutoConnectPin(&pin));
}

}  // namespace
