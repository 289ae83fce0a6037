// What provisioning tells the operator: a message in the three languages, and how a
// step ended. Results are returned, never shown here, so the dialog pages and the
// command-line program show them each in their own way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vexakey/texts/language.h"

namespace vexakey::provision {

// One message in English, Simplified and Traditional Chinese.
struct Message {
  std::string en;
  std::string zh_CN;
  std::string zh_TW;

  static Message Of(const texts::Triple& triple);
  // The four-line message for a router password holding a character it may not hold.
  static Message RefusedPassword();

  // The text in `language` (0 English, 1 Simplified, 2 Traditional); "" outside 0–2.
  std::string_view In(int language) const;
  bool Is(const texts::Triple& triple) const { return en == triple.en; }
  bool operator==(const Message&) const = default;
};

// How a provisioning step ended.
enum class Outcome {
  kDone,
  kInputRefused,   // a value was refused before any request or key work
  kNoAnswer,       // no reply on any port; what the waiter told came as notices
  kRouterRefused,  // a reply missing, malformed, refusing the version or without groups
  kKeyFailed,      // the key could not be found, read, formatted or written
};

// A message the wait for getweb tells on its way (the dialog shows it in a message box
// at once, while the step goes on): "Connection fail from program to router with
// HTTPS." after the last try on port 10443, "The necessary driver or file didn't
// exist." after a last try that left no log.
using NoticeSink = std::function<void(const Message&)>;

}  // namespace vexakey::provision
