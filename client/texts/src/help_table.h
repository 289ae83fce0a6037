// The help texts by language and page, as data.
#pragma once

#include <array>
#include <string_view>

namespace vexakey::texts::detail {

// The rows of the help table: one per page, two for page 0.
enum HelpPage : int {
  HELP_PIN_LOGIN,          // page 0, token present
  HELP_SOFTKEY_CHOICE,     // page 0, no token
  HELP_ROUTER_LOGIN,       // page 1
  HELP_PROVISION,          // page 2
  HELP_CHANGE_PIN,         // page 3
  HELP_CONNECTION,         // page 4
  HELP_SOFTKEY_LOGIN,      // page 5
  HELP_ADMIN_PIN_LOGIN,    // page 0 of the administrator edition
  HELP_PAGE_COUNT,
};

struct HelpText {
  bool indent;
  std::array<std::string_view, 5> lines;  // "" is an empty line
};

// The help text of `page` in `language` (0–2).
const HelpText& HelpTextOf(int language, HelpPage page);

}  // namespace texts::detail
