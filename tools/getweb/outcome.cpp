#include "outcome.h"

#include <algorithm>
#include <array>

#include "getweb/router_certificate.h"

namespace getweb {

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

// libcurl's fixed text for the code, and its detailed message, which may quote the
// server.
std::string CurlReason(const FetchResult& result, const OutsideText& outside) {
  std::string reason = curl_easy_strerror(result.code);
  if (!result.error_text.empty()) reason += " (" + outside(result.error_text) + ")";
  return reason;
}

// A complete response: 2xx is saved, anything else is the server's refusal.
Verdict JudgeResponse(const FetchResult& result, const OutsideText& outside) {
  if (result.http_status >= 200 && result.http_status < 300) return {};
  const ExitStatus status = result.http_status == 401 ? ExitStatus::kAuthentication : ExitStatus::kServerError;
  return {status, false, "server answered " + StatusText(result, outside) + "; nothing saved"};
}

}  // namespace

std::string StatusText(const FetchResult& result, const OutsideText& outside) {
  return result.status_line.empty() ? std::to_string(result.http_status) : outside(result.status_line);
}

Verdict Judge(const FetchResult& result, const OutsideText& outside) {
  if (result.stopped) return {ExitStatus::kStopped, false, "stopped by a signal; nothing saved"};
  if (result.too_large) {
    return {ExitStatus::kTooLarge, false,
            "the reply is larger than " + std::to_string(kMaxBodyBytes) + " bytes; nothing saved"};
  }
  if (result.code == CURLE_OK) return JudgeResponse(result, outside);
  if (IsOneOf(result.code, kCertificateCodes)) {
    if (result.pinned) {
      return {ExitStatus::kCertificate, false,
              std::string("certificate verification failed: the server's certificate is not the one pinned by ") +
                  kRouterCertificateVariable};
    }
    const std::string detail =
        result.error_text.empty() ? curl_easy_strerror(result.code) : outside(result.error_text);
    return {ExitStatus::kCertificate, false, "certificate verification failed: " + detail};
  }
  if (result.code == CURLE_WRITE_ERROR) {
    return {ExitStatus::kFile, false, "cannot write the reply: " + CurlReason(result, outside)};
  }
  return {ExitStatus::kNetwork, IsOneOf(result.code, kRetryableCodes), "failed: " + CurlReason(result, outside)};
}

}  // namespace getweb
