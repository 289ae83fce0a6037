#include "outcome.h"

#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "status_text.h"

namespace vexakey::getweb {

namespace {

// Failures of the connection itself, which another try may not meet again.
constexpr std::array kRetryableCodes = {
    CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT, CURLE_OPERATION_TIMEDOUT, CURLE_SEND_ERROR,
    CURLE_RECV_ERROR,           CURLE_GOT_NOTHING,     CURLE_PARTIAL_FILE,       CURLE_SSL_CONNECT_ERROR,
};

constexpr std::array kCertificateCodes = {
    CURLE_PEER_FAILED_VERIFICATION,
    CURLE_SSL_CACERT_BADFILE,
    CURLE_SSL_ISSUER_ERROR,
};

template <std::size_t N>
bool IsOneOf(CURLcode code, const std::array<CURLcode, N>& codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// libcurl's fixed text for the code, and the system's for the error behind it. libcurl's
// detailed message is left out: it may quote the server (the names in its certificate).
std::string CurlReason(const FetchResult& result) {
  std::string reason = curl_easy_strerror(result.code);
  if (result.os_error != 0) reason += std::string(" (") + std::strerror(static_cast<int>(result.os_error)) + ")";
  return reason;
}

// OpenSSL's text for a chain that did not verify. libcurl checks the address against
// the certificate's names before it records the chain's result, which stays "unspecified"
// when that check refuses the certificate.
std::string CertificateReason(const FetchResult& result) {
  const bool chain_failed = result.verify_result != X509_V_OK && result.verify_result != X509_V_ERR_UNSPECIFIED;
  if (chain_failed) return X509_verify_cert_error_string(result.verify_result);
  if (result.code == CURLE_PEER_FAILED_VERIFICATION) return "the certificate does not name the address asked for";
  return curl_easy_strerror(result.code);
}

// A complete response: 2xx is saved, anything else is the server's refusal.
Verdict JudgeResponse(const FetchResult& result) {
  if (result.http_status >= 200 && result.http_status < 300) return {};
  const ExitStatus status = result.http_status == 401 ? ExitStatus::kAuthentication : ExitStatus::kServerError;
  return {status, false, "server answered " + StatusText(result.http_status) + "; nothing saved"};
}

}  // namespace

Verdict Judge(const FetchResult& result) {
  if (result.stopped) return {ExitStatus::kStopped, false, "stopped by a signal; nothing saved"};
  if (result.too_large) {
    return {ExitStatus::kTooLarge, false,
            "the reply is larger than " + std::to_string(kMaxBodyBytes) + " bytes; nothing saved"};
  }
  if (result.code == CURLE_OK) return JudgeResponse(result);
  if (IsOneOf(result.code, kCertificateCodes)) {
    if (result.pinned) {
      return {ExitStatus::kCertificate, false,
              std::string("certificate verification failed: the server's certificate is not the one pinned by ") +
                  base::kRouterCertificateVariable};
    }
    return {ExitStatus::kCertificate, false, "certificate verification failed: " + CertificateReason(result)};
  }
  if (result.code == CURLE_WRITE_ERROR) {
    return {ExitStatus::kFile, false, "cannot write the reply: " + CurlReason(result)};
  }
  return {ExitStatus::kNetwork, IsOneOf(result.code, kRetryableCodes), "failed: " + CurlReason(result)};
}

}  // namespace vexakey::getweb