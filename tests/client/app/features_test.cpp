// The parts of the client that are not in place yet say so by name, and the user sees
// that in the language in use; the tray part keeps the auto-connect PIN.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/app/dialog_features.h"
#include "temp_dir.h"

namespace client_test {
namespace {

using client::FeatureResult;

TEST(Features, PartsNotInPlaceAnswerNotAvailableAndLogTheirName) {
  std::vector<std::string> log;
  client::ClientFeatures features([&log](std::string_view line) { log.emplace_back(line); });
  const client::DialogFeatures parts = features.Parts();
  const std::vector<std::function<FeatureResult()>> calls = {
      [&] { return parts.admin->AdminPages("OnBtnAction", 1); },
  };
  for (const auto& call : calls) EXPECT_EQ(call(), FeatureResult::kNotAvailable);
  EXPECT_EQ(log, (std::vector<std::string>{"administrator edition OnBtnAction: not available yet"}));
}

// The dialog keeps, reads and forgets the auto-connect PIN through its tray part.
TEST(Features, TheTrayPartKeepsTheAutoConnectPinForTheUser) {
  const test_support::TempDir dir;
  const test_support::ScopedEnv registry("VEXAKEY_REGISTRY_DIR", (dir.path() / "registry").string());
  const test_support::ScopedEnv key("VEXAKEY_DATA_PROTECTION_DIR", (dir.path() / "key").string());
  std::vector<std::string> log;
  client::ClientFeatures features([&log](std::string_view line) { log.emplace_back(line); });
  client::TrayFeatures& tray = *features.Parts().tray;
  std::string pin;
  EXPECT_EQ(tray.StoredAutoConnectPin(&pin), FeatureResult::kFailure);
  EXPECT_EQ(tray.KeepAutoConnectPin(""), FeatureResult::kFailure);
  EXPECT_EQ(tray.KeepAutoConnectPin("864209"), FeatureResult::kSuccess);
  EXPECT_EQ(tray.StoredAutoConnectPin(nullptr), FeatureResult::kFailure);
  ASSERT_EQ(tray.StoredAutoConnectPin(&pin), FeatureResult::kSuccess);
  EXPECT_EQ(pin, "864209");
  EXPECT_EQ(tray.ForgetAutoConnectPin(), FeatureResult::kSuccess);
  EXPECT_EQ(tray.StoredAutoConnectPin(&pin), FeatureResult::kFailure);
  EXPECT_TRUE(log.empty());
}

TEST(Features, NotAvailableTextInEachLanguage) {
  // No internal name reaches the user.
  EXPECT_EQ(client::NotAvailableText(0), "This function is not available yet.");
  EXPECT_EQ(client::NotAvailableText(2), "此功能尚未提供。");
  EXPECT_EQ(client::NotAvailableText(7), "");
}

}  // namespace
}  // namespace client_test
