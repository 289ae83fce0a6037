#include "client/app/features/feature_result.h"

#include <cstdio>

#include "client/texts/language.h"

namespace client {
namespace {

// "%s" is the feature's name.
constexpr texts::Triple kNotAvailableYet = {
    "%s: this function is not available yet.",
    "%s：此功能尚未提供。",
    "%s：此功能尚未提供。",
};

void LogToStandardError(std::string_view line) {
  std::fprintf(stderr, "VexaKey: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace

NotYetAvailable::NotYetAvailable(FeatureLog log) : log_(log ? std::move(log) : FeatureLog(LogToStandardError)) {}

FeatureResult NotYetAvailable::Report(std::string_view name) const {
  log_(std::string(name) + ": not available yet");
  return FeatureResult::kNotAvailable;
}

std::string NotAvailableText(std::string_view feature, int language) {
  std::string text(texts::Pick(kNotAvailableYet, language));
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, feature);
  return text;
}

}  // namespace client
