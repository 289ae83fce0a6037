#include "extra_environment.h"

#include <algorithm>
#include <string_view>

#include "vexakey/platform/launcher.h"

namespace vexakey::platform {

namespace {

std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

bool IsUsableEnvironment(const ExtraEnvironment& environment) {
  return std::all_of(environment.begin(), environment.end(), [](const auto& entry) {
    // A zero byte would end the C string early and cut the entry short.
    return !entry.first.empty() && entry.first.find('=') == std::string::npos &&
           entry.first.find('\0') == std::string::npos && entry.second.find('\0') == std::string::npos;
  });
}

std::vector<std::string> ChildEnvironment(const char* const* own, const ExtraEnvironment& extra) {
  std::vector<std::string> entries;
  for (const char* const* entry = own; entry && *entry; ++entry) {
    const std::string_view name = NameOf(*entry);
    const bool replaced =
        std::any_of(extra.begin(), extra.end(), [name](const auto& added) { return added.first == name; });
    // With own A=1, B=2 and extra A=3, only B=2 is kept here and A=3 is appended below.
    if (!replaced) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace vexakey::platform