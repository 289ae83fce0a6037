/*
 * Takes the user name and password out of a basic authorization header. The scheme word, length,
 * alphabet and padding are checked before OpenSSL decodes the text, and the result is split at the
 * first colon. A header that fails a check gives nothing, and the decoded bytes are wiped before
 * returning.
 */
#include "basic_auth.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace router_emulator {

namespace {

constexpr std::size_t kMaxEncoded = 1024;

bool IsBase64(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
}

bool StartsWithBasic(std::string_view header) {
  constexpr std::string_view kScheme = "basic ";
  if (header.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    // Just the header's side is lowered, as kScheme is in lower case already.
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return false;
  }
  return true;
}

// Padding may only end the text: at most two '=' and nothing after them.
bool WellPadded(std::string_view encoded) {
  const std::size_t first = encoded.find('=');
  if (first == std::string_view::npos) return true;
  return encoded.size() - first <= 2 && encoded.find_first_not_of('=', first) == std::string_view::npos;
}

}  // namespace

std::optional<Credentials> DecodeBasicAuthorization(std::string_view header) {
  if (!StartsWithBasic(header)) return std::nullopt;
  std::string_view encoded = header.substr(6);
  while (!encoded.empty() && encoded.front() == ' ') encoded.remove_prefix(1);
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  // Base64 comes in groups of four characters, so another length is malformed. A non-empty text
  // therefore has at least four, which makes `end() - 2` below valid.
  if (encoded.empty() || encoded.size() % 4 != 0 || encoded.size() > kMaxEncoded ||
      !std::all_of(encoded.begin(), encoded.end(), IsBase64) || !WellPadded(encoded)) {
    return std::nullopt;
  }
  std::vector<unsigned char> decoded(encoded.size() / 4 * 3 + 1);
  const int length = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(encoded.data()),
                                     static_cast<int>(encoded.size()));
  std::optional<Credentials> credentials;
  if (length >= 0) {
    // EVP_DecodeBlock counts the bytes that the padding stands for as well.
    const std::size_t padding = static_cast<std::size_t>(std::count(encoded.end() - 2, encoded.end(), '='));
    // For user "A" and password "bc" the text has 8 characters, two of them padding: length is 6,
    // and 6 - 2 leaves the 4 bytes "A:bc".
    const std::string_view text(reinterpret_cast<const char*>(decoded.data()),
                                static_cast<std::size_t>(length) - padding);
    const std::size_t colon = text.find(':');
    // The first colon separates, so a password may contain colons but a user name can't.
    if (colon != std::string_view::npos) {
      credentials = Credentials{std::string(text.substr(0, colon)), SecretText(text.substr(colon + 1))};
    }
  }
  OPENSSL_cleanse(decoded.data(), decoded.size());
  return credentials;
}

}  // namespace router_emulator
