#include "getweb/router_certificate.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace getweb {

namespace {

// Far more than any router's certificate: a longer text is not decoded at all.
constexpr std::size_t kMaxTextLength = 64 * 1024;

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};

bool IsBase64Shape(std::string_view text) {
  return !text.empty() && text.size() <= kMaxTextLength && text.size() % 4 == 0;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return text;
}

// The bytes of a base64 text whose length is a multiple of 4; the padding's zero bytes
// are not counted. Nothing when a character is not base64. EVP_DecodeBlock would skip
// blanks around the text; the comparison with the re-encoded certificate refuses them.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
  std::vector<unsigned char> bytes(text.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (decoded < 0) return std::nullopt;
  std::size_t length = static_cast<std::size_t>(decoded);
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && length > 0; --i) --length;
  bytes.resize(length);
  return bytes;
}

// The certificate's own DER encoding, when `der` is one certificate and nothing else.
std::optional<std::vector<unsigned char>> CanonicalCertificate(const std::vector<unsigned char>& der) {
  const unsigned char* at = der.data();
  const std::unique_ptr<X509, X509Free> certificate(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
  if (!certificate || at != der.data() + der.size()) return std::nullopt;
  unsigned char* encoded = nullptr;
  const int length = i2d_X509(certificate.get(), &encoded);
  if (length <= 0) return std::nullopt;
  std::vector<unsigned char> canonical(encoded, encoded + length);
  OPENSSL_free(encoded);
  return canonical;
}

}  // namespace

std::optional<std::vector<unsigned char>> DecodeCertificateText(std::string_view text) {
  if (!IsBase64Shape(text)) return std::nullopt;
  const std::optional<std::vector<unsigned char>> der = DecodeBase64(text);
  std::optional<std::vector<unsigned char>> canonical;
  if (der && !der->empty()) canonical = CanonicalCertificate(*der);
  ERR_clear_error();  // a refused text leaves no error behind for the caller's next OpenSSL call
  if (!canonical || Base64(*canonical) != text) return std::nullopt;
  return canonical;
}

}  // namespace getweb
