#include "vexakey/app/features/feature_result.h"

#include <string>

#include "vexakey/texts/language.h"

namespace vexakey::app {
namespace {

// The user is told in plain words; the part's own name goes to the log only.
constexpr texts::Triple kNotAvailableYet = {
    "This function is not available yet.",
    "此功能尚未提供。",
    "此功能尚未提供。",
};

}  // namespace

std::string NotAvailableText(int language) { return std::string(texts::Pick(kNotAvailableYet, language)); }

}  // namespace vexakey::app