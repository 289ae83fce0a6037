// The parts of the client that are not in place yet say so by name, and the user sees
// that in the language in use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/app/dialog_features.h"

namespace client_test {
namespace {

using client::FeatureResult;

TEST(Features, PartsNotInPlaceAnswerNotAvailableAndLogTheirName) {
  std::vector<std::string> log;
  client::ClientFeatures features([&log](std::string_view line) { log.emplace_back(line); });
  const client::DialogFeatures parts = features.Parts();
  const std::vector<std::function<FeatureResult()>> calls = {
      [&] { return parts.tray->StoredAutoConnectPin(nullptr); },
      [&] { return parts.admin->AdminPages("OnBtnAction", 1); },
  };
  for (const auto& call : calls) EXPECT_EQ(call(), FeatureResult::kNotAvailable);
  EXPECT_EQ(log, (std::vector<std::string>{                                           "StoredAutoConnectPin: not available yet",
                                           "administrator edition OnBtnAction: not available yet"}));
}

TEST(Features, NotAvailableTextInEachLanguage) {
  EXPECT_EQ(client::NotAvailableText("ConnectWorker", 0), "ConnectWorker: this function is not available yet.");
  EXPECT_EQ(client::NotAvailableText("ConnectWorker", 2), "ConnectWorker：此功能尚未提供。");
  EXPECT_EQ(client::NotAvailableText("ConnectWorker", 7), "");
}

}  // namespace
}  // namespace client_test
