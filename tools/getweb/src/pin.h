// A run pinned to the router's own certificate (the environment value of
// getweb/router_certificate.h): the TLS peer's certificate must be exactly that one, byte
// for byte, and nothing else is asked of it.
//
// Why the pin replaces the chain and host-name checks rather than adding to them: the
// router's certificate comes from the router itself when its keys are provisioned, and
// routers are reached by their IP addresses (up to four WAN addresses, possibly behind
// address translation), under a CA of their own or none. Knowing the exact certificate
// is stronger than both checks: no CA, however trusted, can issue another certificate
// that passes, and the TLS handshake still proves that the peer holds the certificate's
// private key. So a pinned run accepts that certificate without a CA in the system's
// store or getweb-trust.pem and whatever address it names, and refuses every other
// certificate even when its chain would verify. Like a pin of an end-entity certificate
// in DNS (DANE-EE), the validity dates are not checked either: the operator renews the
// pin by provisioning the keys again.
#pragma once

#include <curl/curl.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

namespace vexakey::getweb {

class CertificatePin {
 public:
  // From the environment: unset or empty is no pin; a value that is not a certificate
  // text is an error (the run must not go on without the pin it was given).
  bool LoadFromEnvironment(std::string& error);

  bool active() const { return !der_.empty(); }

  // Has libcurl put the pin in place of OpenSSL's chain verification in each TLS
  // context it sets up with `curl`. The object must outlive the transfers.
  void InstallInto(CURL* curl) const;

 private:
  static CURLcode SetUpContext(CURL* curl, void* ssl_ctx, void* self);
  static int Verify(X509_STORE_CTX* store, void* self);

  std::vector<unsigned char> der_;
};

}  // namespace vexakey::getweb