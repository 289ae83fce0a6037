// Outside text (the server's status line, libcurl's messages, the URL) is shaped before
// it enters getweb's log, with the password and its percent-encoded form as secrets, as
// getweb sets them. Whatever the text and the password: the result holds printable
// characters only, neither form of the password (unless a form holds '*', which the
// mask itself is made of), and text without the password comes out one character for
// one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vexakey/getweb/log_text.h"
#include "vexakey/getweb/url_parts.h"

namespace {

constexpr std::size_t kLongestSecret = 32;

bool AllPrintable(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c >= 0x7f) return false;
  }
  return true;
}

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t secret_size = std::min<std::size_t>(data[0] % kLongestSecret, input.size());
  const std::string secret(input.substr(0, secret_size));
  const std::string_view text = input.substr(secret_size);
  const std::string encoded = vexakey::getweb::EncodeUnsafeBytes(secret);

  const std::string shown = vexakey::getweb::OutsideText({secret, encoded})(text);

  if (!AllPrintable(shown)) std::abort();
  const std::string printable_text = vexakey::getweb::PrintableText(text);
  if (secret.empty()) {
    if (shown != printable_text) std::abort();
    return 0;
  }
  const std::string printable_secret = vexakey::getweb::PrintableText(secret);
  const bool mask_like = Holds(printable_secret, "*") || Holds(encoded, "*");
  if (!mask_like && (Holds(shown, printable_secret) || Holds(shown, encoded))) std::abort();
  if (!Holds(printable_text, printable_secret) && !Holds(printable_text, encoded) && shown != printable_text) {
    std::abort();
  }
  return 0;
}
