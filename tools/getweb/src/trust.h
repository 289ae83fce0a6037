// Certificates trusted in addition to the system's store: the file getweb-trust.pem
// beside the getweb program. Routers are usually signed by a CA of their own, which
// the administrator puts there; the system store still serves for everything else.
#pragma once

#include <curl/curl.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexakey::getweb {

// getweb-trust.pem in the directory of the running program.
std::filesystem::path TrustFileBesideProgram();

class ExtraTrust {
 public:
  // Reads every certificate of a PEM file. An absent file is no error (and adds
  // nothing); a file that is present but unreadable or holds no certificate is.
  bool Load(const std::filesystem::path& path, std::string& error);

  bool empty() const { return certificates_.empty(); }
  std::size_t size() const { return certificates_.size(); }

  // Has libcurl add the certificates to each TLS context it sets up with `curl`.
  // The object must outlive the transfers.
  void InstallInto(CURL* curl) const;

 private:
  struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
  };
  std::vector<std::unique_ptr<X509, X509Free>> certificates_;

  static CURLcode AddToContext(CURL* curl, void* ssl_ctx, void* self);
};

}  // namespace vexakey::getweb