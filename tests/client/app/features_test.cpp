// The tray part keeps the auto-connect PIN; a part not in place would tell the user in
// the language in use, without internal names.
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"
#include "vexakey/app/dialog_features.h"

namespace client_test {
namespace {

using vexakey::app::FeatureResult;

// The dialog keeps, reads and forgets the auto-connect PIN through its tray part.
TEST(Features, TheTrayPartKeepsTheAutoConnectPinForTheUser) {
  const test_support::TempDir dir;
  const test_support::ScopedEnv registry("VEXAKEY_REGISTRY_DIR", (dir.path() / "registry").string());
  const test_support::ScopedEnv key("VEXAKEY_DATA_PROTECTION_DIR", (dir.path() / "key").string());
  vexakey::app::ClientFeatures features;
  vexakey::app::TrayFeatures& tray = *features.Parts().tray;
  std::string pin;
  EXPECT_EQ(tray.StoredAutoConnectPin(&pin), FeatureResult::kFailure);
  EXPECT_EQ(tray.KeepAutoConnectPin(""), FeatureResult::kFailure);
  EXPECT_EQ(tray.KeepAutoConnectPin("864209"), FeatureResult::kSuccess);
  EXPECT_EQ(tray.StoredAutoConnectPin(nullptr), FeatureResult::kFailure);
  ASSERT_EQ(tray.StoredAutoConnectPin(&pin), FeatureResult::kSuccess);
  EXPECT_EQ(pin, "864209");
  EXPECT_EQ(tray.ForgetAutoConnectPin(), FeatureResult::kSuccess);
  EXPECT_EQ(tray.StoredAutoConnectPin(&pin), FeatureResult::kFailure);
}

TEST(Features, NotAvailableTextInEachLanguage) {
  // No internal name reaches the user.
  EXPECT_EQ(vexakey::app::NotAvailableText(0), "This function is not available yet.");
  EXPECT_EQ(vexakey::app::NotAvailableText(2), "此功能尚未提供。");
  EXPECT_EQ(vexakey::app::NotAvailableText(7), "");
}

}  // namespace
}  // namespace client_test
