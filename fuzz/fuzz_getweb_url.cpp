// The URL getweb is given is composed from values the router and the key supplied, so
// any text must be read or refused. A URL that is read must put together again into
// exactly the text given (apart from the scheme's letter case and a "/" for an empty
// target), and the address getweb fetches must be a plain URL with no credentials.
// The same text, handed over on a descriptor (-u), must give the URL of its first line
// or an error, never both, and a URL only when the line is complete, short enough and
// free of NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vexakey/getweb/url_input.h"
#include "vexakey/getweb/url_parts.h"

namespace {

std::string Reassemble(const vexakey::getweb::UrlParts& parts) {
  std::string text = parts.scheme + "://";
  if (parts.has_credentials) text += parts.user + ":" + parts.password + "@";
  text += parts.host;
  if (!parts.port.empty()) text += ":" + parts.port;
  return text + parts.target;
}

std::string LowerScheme(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size() && out[i] != ':'; ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

bool IsPlain(std::string_view address) {
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) return false;
  }
  return true;
}

void CheckHandedOver(std::string_view text) {
  const std::size_t line_end = text.find('\n');
  for (const bool at_end : {false, true}) {
    const vexakey::getweb::UrlInput judged = vexakey::getweb::JudgeUrlInput(text, at_end);
    if (judged.url && !judged.error.empty()) std::abort();
    if (at_end && !judged.url && judged.error.empty()) std::abort();  // nothing more comes: decided
    if (!judged.url) continue;
    if (line_end == std::string_view::npos || *judged.url != text.substr(0, line_end)) std::abort();
    if (judged.url->size() > vexakey::getweb::kMaxUrlLine || judged.url->find('\0') != std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckHandedOver(text);
  const auto parts = vexakey::getweb::ParseUrl(text);
  if (!parts) return 0;
  const std::string given = LowerScheme(text);
  const std::string again = Reassemble(*parts);
  if (again != given && again != given + "/") std::abort();
  if (parts->user.find(':') != std::string::npos) std::abort();
  if (parts->host.empty()) std::abort();
  const bool ipv6 = parts->host.front() == '[';  // only an IPv6 address holds ':'
  if (parts->host.find_first_of(ipv6 ? "@/?#" : "@/?#:[]") != std::string::npos) std::abort();
  const std::string address = vexakey::getweb::AddressWithoutCredentials(*parts);
  const std::string prefix = parts->scheme + "://" + parts->host;
  if (!IsPlain(address) || address.compare(0, prefix.size(), prefix) != 0) std::abort();
  return 0;
}
