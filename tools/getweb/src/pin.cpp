#include "pin.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>

#include "vexakey/base/getweb_protocol.h"
#include "vexakey/base/router_certificate.h"

namespace vexakey::getweb {

using vexakey::base::DecodeCertificateText;
using vexakey::base::kRouterCertificateVariable;

bool CertificatePin::LoadFromEnvironment(std::string& error) {
  der_.clear();
  const char* value = std::getenv(kRouterCertificateVariable);
  if (!value || !*value) return true;
  std::optional<std::vector<unsigned char>> der = DecodeCertificateText(value);
  if (!der) {
    error = std::string(kRouterCertificateVariable) +
            " is not a certificate (its DER form in base64 on one line); nothing fetched";
    return false;
  }
  der_ = std::move(*der);
  return true;
}

void CertificatePin::InstallInto(CURL* curl) const {
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &CertificatePin::SetUpContext);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, const_cast<CertificatePin*>(this));
}

CURLcode CertificatePin::SetUpContext(CURL*, void* ssl_ctx, void* self) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(ssl_ctx), &CertificatePin::Verify, self);
  return CURLE_OK;
}

// OpenSSL calls this instead of verifying the chain; 1 accepts the peer. Its verify
// result stays "ok" then, so libcurl's own look at it after the handshake passes too.
int CertificatePin::Verify(X509_STORE_CTX* store, void* self) {
  const std::vector<unsigned char>& pinned = static_cast<const CertificatePin*>(self)->der_;
  X509* peer = X509_STORE_CTX_get0_cert(store);
  unsigned char* der = nullptr;
  const int length = peer ? i2d_X509(peer, &der) : -1;
  const bool same = length > 0 && static_cast<std::size_t>(length) == pinned.size() &&
                    std::equal(pinned.begin(), pinned.end(), der);
  OPENSSL_free(der);
  if (same) return 1;
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

}  // namespace vexakey::getweb