// The URL getweb is given is composed from values the router and the key supplied, so
// any text must be read or refused. A URL that is read must put together again into
// exactly the text given (apart from the scheme's letter case and a "/" for an empty
// target), and the address getweb fetches must be a plain URL with no credentials.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url_parts.h"

namespace {

std::string Reassemble(const getweb::UrlParts& parts) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parts = getweb::ParseUrl(text);
  if (!parts) return 0;
  const std::string given = LowerScheme(text);
  const std::string again = Reassemble(*parts);
  if (again != given && again != given + "/") std::abort();
  if (parts->user.find(':') != std::string::npos) std::abort();
  if (parts->host.empty()) std::abort();
  const bool ipv6 = parts->host.front() == '[';  // only an IPv6 address holds ':'
  if (parts->host.find_first_of(ipv6 ? "@/?#" : "@/?#:[]") != std::string::npos) std::abort();
  const std::string address = getweb::AddressWithoutCredentials(*parts);
  const std::string prefix = parts->scheme + "://" + parts->host;
  if (!IsPlain(address) || address.compare(0, prefix.size(), prefix) != 0) std::abort();
  return 0;
}
