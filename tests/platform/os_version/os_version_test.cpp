#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdio>

#include "temp_dir.h"
#include "vexakey/platform/os_version.h"

namespace {

using vexakey::platform::kPlatformLinux;
using vexakey::platform::kPlatformWin32Nt;
using vexakey::platform::OsVersion;
using test_support::ScopedEnv;

TEST(ParseWindowsVersion, ReadsMajorMinorAndBuild) {
  const struct {
    const char* text;
    OsVersion version;
  } cases[] = {
      {"5.0", {5, 0, 0, kPlatformWin32Nt}},      {"5.1", {5, 1, 0, kPlatformWin32Nt}},
      {"6.0", {6, 0, 0, kPlatformWin32Nt}},      {"6.1.7601", {6, 1, 7601, kPlatformWin32Nt}},
      {"4.0.1381", {4, 0, 1381, kPlatformWin32Nt}}, {"10.0.19045", {10, 0, 19045, kPlatformWin32Nt}},
  };
  for (const auto& c : cases) EXPECT_EQ(vexakey::platform::ParseWindowsVersion(c.text), c.version) << c.text;
}

TEST(ParseWindowsVersion, RefusesOtherTexts) {
  for (const char* text : {"", "5", "5.", ".1", "5.x", "xp", "-5.1", "+5.1", "5.1.2.3", "5,1", " 5.1", "5.1 ",
                           "5..1", "99999999999.1"}) {
    EXPECT_FALSE(vexakey::platform::ParseWindowsVersion(text).has_value()) << '"' << text << '"';
  }
}

TEST(QueryOsVersion, ReportsThisKernelOutsideEveryWindowsPlatform) {
  const ScopedEnv no_override("VEXAKEY_WINDOWS_VERSION", "");
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  unsigned major = 0;
  unsigned minor = 0;
  ASSERT_EQ(std::sscanf(names.release, "%u.%u", &major, &minor), 2);

  OsVersion version;
  ASSERT_TRUE(vexakey::platform::QueryOsVersion(&version));
  EXPECT_EQ(version.platform_id, kPlatformLinux);
  EXPECT_NE(version.platform_id, kPlatformWin32Nt);
  EXPECT_NE(version.platform_id, vexakey::platform::kPlatformWin32Windows);
  EXPECT_EQ(version.major, major);
  EXPECT_EQ(version.minor, minor);
}

TEST(QueryOsVersion, ReportsTheWindowsVersionTheSettingNames) {
  for (const char* text : {"5.0", "5.1", "6.0", "6.1"}) {
    const ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", text);
    OsVersion version;
    ASSERT_TRUE(vexakey::platform::QueryOsVersion(&version));
    EXPECT_EQ(version, vexakey::platform::ParseWindowsVersion(text)) << text;
  }
}

TEST(QueryOsVersion, IgnoresAnUnusableSetting) {
  const ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "vista");
  OsVersion version;
  ASSERT_TRUE(vexakey::platform::QueryOsVersion(&version));
  EXPECT_EQ(version.platform_id, kPlatformLinux);
}

}  // namespace
