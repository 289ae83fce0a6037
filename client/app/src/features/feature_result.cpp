#include "client/app/features/feature_result.h"

#include <cstdio>
#include <string>

#include "client/texts/language.h"

namespace client {
namespace {

// The user is told in plain words; the part's own name goes to the log only.
constexpr texts::Triple kNotAvailableYet = {
    "This function is not available yet.",
    "此功能尚未提供。",
    "此功能尚未提供。",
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

std::string NotAvailableText(int language) { return std::string(texts::Pick(kNotAvailableYet, language)); }

}  // namespace client
