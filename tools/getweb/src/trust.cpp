#include "trust.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace vexakey::getweb {

namespace {

constexpr const char* kTrustFileName = "getweb-trust.pem";

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct InfoStackFree {
  void operator()(STACK_OF(X509_INFO) * s) const { sk_X509_INFO_pop_free(s, X509_INFO_free); }
};

std::string OpenSslReason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no certificate found";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

std::filesystem::path TrustFileBesideProgram() {
  char program[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof program) return {};
  return std::filesystem::path(std::string(program, static_cast<std::size_t>(length))).parent_path() /
         kTrustFileName;
}

// Opened straight away: a missing file shows in the open's error, with no look beforehand.
bool ExtraTrust::Load(const std::filesystem::path& path, std::string& error) {
  if (path.empty()) return true;
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "re"));
  if (!file && errno == ENOENT) return true;
  if (!file) {
    error = "cannot read the trust file " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::unique_ptr<STACK_OF(X509_INFO), InfoStackFree> infos(
      PEM_X509_INFO_read(file.get(), nullptr, nullptr, nullptr));
  for (int i = 0; infos && i < sk_X509_INFO_num(infos.get()); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos.get(), i);
    if (!info->x509) continue;
    X509_up_ref(info->x509);
    certificates_.emplace_back(info->x509);
  }
  if (certificates_.empty()) {
    error = "the trust file " + path.string() + " holds no certificate: " + OpenSslReason();
    return false;
  }
  ERR_clear_error();
  return true;
}

void ExtraTrust::InstallInto(CURL* curl) const {
  if (certificates_.empty()) return;
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &ExtraTrust::AddToContext);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, const_cast<ExtraTrust*>(this));
}

CURLcode ExtraTrust::AddToContext(CURL*, void* ssl_ctx, void* self) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  for (const auto& certificate : static_cast<const ExtraTrust*>(self)->certificates_) {
    X509_STORE_add_cert(store, certificate.get());  // a certificate already there is fine
  }
  ERR_clear_error();
  return CURLE_OK;
}

}  // namespace vexakey::getweb