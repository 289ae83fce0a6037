// The version in its two forms, the version label's fixed widths and the OS classification.
#include <gtest/gtest.h>

#include "version_label.h"
#include "vexakey/tunnel/os_class.h"

namespace {

TEST(VersionLabel, TextWidthAndPlace) {
  EXPECT_EQ(vexakey::app::VersionText(), "v3.0.8");
  // One term for each character of "v3.0.8": the letter and the digits take 6 pixels, each dot 3,
  // 30 in all.
  EXPECT_EQ(vexakey::app::TextPixelWidth("v3.0.8"), 6 + 6 + 3 + 6 + 3 + 6);
  // The left edge is 463 less the text width, 433 here, so the label ends at x = 463 and a wider
  // text has to start further left.
  EXPECT_EQ(vexakey::app::VersionLabelRect("v3.0.8"), (vexakey::texts::Rect{463 - 30, 345, 30, 12}));
}

// The label and the About box tell one version: each number of it stands in both texts.
TEST(Version, TheLabelAndTheAboutLineInEachLanguageComeFromOneVersion) {
  const std::string numbers[] = {std::to_string(vexakey::app::kVersionMajor),
                                 std::to_string(vexakey::app::kVersionMinor),
                                 std::to_string(vexakey::app::kVersionBuild)};
  EXPECT_EQ(vexakey::app::VersionText(), "v" + numbers[0] + "." + numbers[1] + "." + numbers[2]);
  // The same three numbers in another form: 3, 0 and 8 give "v3.0.8" on the label but "3.0-RC8"
  // here.
  const std::string about = numbers[0] + "." + numbers[1] + "-RC" + numbers[2];
  const std::pair<int, std::string> lines[] = {
      {0, "VPN Client Version " + about}, {1, "VPN 客户端版本 " + about}, {2, "VPN 客戶端版本 " + about}};
  for (const auto& [language, line] : lines) EXPECT_EQ(vexakey::app::AboutVersionText(language), line) << language;
  // The checks above build their expectations from the constants and hold for whatever version
  // these give; this literal, like those in the label test, has to change with the version.
  EXPECT_EQ(vexakey::app::AboutVersionText(0), "VPN Client Version 3.0-RC8");
}

TEST(VersionLabel, CharPixelWidthTable) {
  // At least one character for each width from 2 to 11 pixels. The dot and the "v" are not here;
  // the label's width above covers them.
  const std::pair<char, int> cases[] = {{'\'', 2}, {'i', 3}, {' ', 3}, {',', 3}, {'f', 4}, {'-', 4}, {'J', 4},
                                        {'a', 5}, {'"', 5}, {'b', 6}, {'9', 6}, {'_', 6}, {'#', 6}, {'E', 7},
                                        {'Z', 7}, {'w', 8}, {'Y', 8}, {'m', 9}, {'M', 10}, {'W', 11}};
  for (const auto& [c, pixels] : cases) EXPECT_EQ(vexakey::app::CharPixelWidth(c), pixels) << c;
}

TEST(OsClass, ByPlatformAndVersion) {
  using vexakey::platform::OsVersion;
  struct Case {
    std::optional<OsVersion> version;
    const char* os_class;
    bool host_checks;
  };
  // The platform counts as well as the numbers: 5.1 is "xp" and 6.1 "vista" only on Win32Nt. An
  // absent version, NT 4.0 and 10.0 all give "other", and only the "vista" rows need host checks.
  const Case cases[] = {
      {std::nullopt, "other", false},
      {OsVersion{5, 1, 0, vexakey::platform::kPlatformWin32Windows}, "other", false},
      {OsVersion{4, 0, 0, vexakey::platform::kPlatformWin32Nt}, "other", false},
      {OsVersion{5, 0, 2195, vexakey::platform::kPlatformWin32Nt}, "2000", false},
      {OsVersion{5, 1, 2600, vexakey::platform::kPlatformWin32Nt}, "xp", false},
      {OsVersion{5, 2, 3790, vexakey::platform::kPlatformWin32Nt}, "xp", false},
      {OsVersion{6, 0, 6000, vexakey::platform::kPlatformWin32Nt}, "vista", true},
      {OsVersion{6, 1, 7601, vexakey::platform::kPlatformWin32Nt}, "vista", true},
      {OsVersion{10, 0, 19045, vexakey::platform::kPlatformWin32Nt}, "other", false},
      {OsVersion{6, 1, 0, vexakey::platform::kPlatformLinux}, "other", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vexakey::tunnel::OsClassOf(c.version), c.os_class);
    EXPECT_EQ(vexakey::tunnel::NeedsHostChecks(c.version), c.host_checks);
  }
}

}  // namespace
