#include "vexakey/base/router_certificate.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "vexakey/base/base64.h"

namespace vexakey::base {

namespace {

// Far more than any router's certificate: a longer text is not decoded at all.
constexpr std::size_t kMaxTextLength = 64 * 1024;

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};

bool IsBase64Shape(std::string_view text) {
  return !text.empty() && text.size() <= kMaxTextLength && text.size() % 4 == 0;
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
  if (!canonical || EncodeBase64(*canonical) != text) return std::nullopt;
  return canonical;
}

}  // namespace vexakey::base
