// The choice of the system's certificate store from libcurl's built-in defaults.
#include <gtest/gtest.h>

#include <string>

#include "system_trust.h"

namespace vexakey::getweb {

namespace {

std::string Text(const char* value) { return value ? value : "<none>"; }

TEST(ChooseSystemTrust, PrefersTheDirectoryButNeverLeavesTheSystemStoreOut) {
  constexpr const char* kBundle = "/etc/ssl/certs/ca-certificates.crt";
  constexpr const char* kDirectory = "/etc/ssl/certs";
  const struct {
    const char* name;
    const char* built_in_bundle;
    const char* built_in_directory;
    const char* bundle;
    const char* directory;
  } cases[] = {
      {"both known", kBundle, kDirectory, nullptr, kDirectory},
      {"directory only", nullptr, kDirectory, nullptr, kDirectory},
      {"bundle only", kBundle, nullptr, kBundle, nullptr},
      {"empty directory name", kBundle, "", kBundle, nullptr},
      {"neither", nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SystemTrust trust = ChooseSystemTrust(c.built_in_bundle, c.built_in_directory);
    EXPECT_EQ(Text(trust.bundle), Text(c.bundle));
    EXPECT_EQ(Text(trust.directory), Text(c.directory));
  }
}

}  // namespace

}  // namespace vexakey::getweb