// A certificate text arrives from the router when a key is provisioned, sits in the key's
// profile and pins the router through getweb's environment: any bytes must be read or
// refused, the client and getweb must agree on every text, and a text that is read must
// be the one canonical writing of the certificate it stands for (so that two texts of one
// certificate never differ), made only of base64 characters (so it cannot shift the
// profile's fields).
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/base/router_certificate.h"
#include "vexakey/router/router_values.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto der = vexakey::base::DecodeCertificateText(text);
  Require(vexakey::router::IsCertificateText(text) == der.has_value());
  if (!der) return 0;
  Require(!der->empty() && Base64(*der) == text);
  for (const char c : text) Require(IsBase64Character(c));
  const unsigned char* at = der->data();
  X509* certificate = d2i_X509(nullptr, &at, static_cast<long>(der->size()));
  Require(certificate != nullptr && at == der->data() + der->size());
  X509_free(certificate);
  return 0;
}
