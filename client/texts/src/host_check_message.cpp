// The message boxes of the Vista and Windows 7 host checks.
#include <array>

#include "vexakey/texts/messages.h"

namespace vexakey::texts {
namespace {

constexpr std::array<std::string_view, 2> kOsNames = {"Vista", "Windows 7"};

// `pattern` with its first two "%s" replaced by `first` and `second`, in that order; the
// inserted texts are never scanned for further placeholders.
std::string FormatTwo(std::string_view pattern, std::string_view first, std::string_view second) {
  std::string text;
  std::size_t from = 0;
  for (const std::string_view value : {first, second}) {
    const std::size_t at = pattern.find("%s", from);
    if (at == std::string_view::npos) break;
    text.append(pattern.substr(from, at - from)).append(value);
    from = at + 2;
  }
  return text.append(pattern.substr(from));
}

const Triple& StepsFor(HostWarning warning, int os_minor) {
  if (warning == HostWarning::kFirewallOff) return kFirewallSteps;
  return os_minor == 0 ? kUacVistaSteps : kUacWindows7Steps;
}

}  // namespace

std::string HostCheckOsName(int os_minor) {
  if (os_minor >= 0 && os_minor < static_cast<int>(kOsNames.size()))
    return std::string(kOsNames[static_cast<std::size_t>(os_minor)]);
  return "Windows 6." + std::to_string(os_minor);
}

std::string HostCheckMessage(HostWarning warning, int os_minor, int language) {
  if (!IsLanguage(language)) return {};
  return FormatTwo(Pick(kHostCheckIntro, language), HostCheckOsName(os_minor), kProductName)
      .append(Pick(StepsFor(warning, os_minor), language));
}

}  // namespace vexakey::texts
