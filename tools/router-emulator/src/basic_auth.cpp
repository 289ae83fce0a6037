/*
 * Turns a basic Authorization header value into a user name and password, or nothing when the
 * scheme, size, base64 or colon is wrong. The decoded bytes are wiped once the credentials have
 * been copied out.
 */
#include "vexakey/router_emulator/basic_auth.h"

#include <openssl/crypto.h>

#include <cctype>
#include <vector>

#include "vexakey/base/base64.h"

namespace vexakey::router_emulator {

namespace {

constexpr std::size_t kMaxEncoded = 1024;

bool StartsWithBasic(std::string_view header) {
  constexpr std::string_view kScheme = "basic ";
  if (header.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    // Only the header's side is lowered, so kScheme must stay in lower case.
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Credentials> DecodeBasicAuthorization(std::string_view header) {
  if (!StartsWithBasic(header)) return std::nullopt;
  // 6 is the length of "basic ", the prefix just matched.
  std::string_view encoded = header.substr(6);
  while (!encoded.empty() && encoded.front() == ' ') encoded.remove_prefix(1);
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  if (encoded.empty() || encoded.size() > kMaxEncoded) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> decoded = base::DecodeBase64(encoded);
  if (!decoded) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(decoded->data()), decoded->size());
  std::optional<Credentials> credentials;
  // Splits at the first colon, so "admin:a:b" gives user "admin" and password "a:b"; without a
  // colon the result stays empty.
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    credentials = Credentials{std::string(text.substr(0, colon)), SecretText(text.substr(colon + 1))};
  }
  OPENSSL_cleanse(decoded->data(), decoded->size());
  return credentials;
}

}  // namespace vexakey::router_emulator
