#include "fetch.h"

#include <memory>

#include "stop_signal.h"
#include "system_trust.h"

namespace vexakey::getweb {

namespace {

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct Transfer {
  DocumentFile* document;
  FetchResult* result;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->result->body_bytes + static_cast<long long>(bytes) > kMaxBodyBytes) {
    transfer->result->too_large = true;
    return 0;  // libcurl ends with a write error
  }
  if (!transfer->document->Write(data, bytes)) return 0;  // libcurl ends with a write error
  transfer->result->body_bytes += static_cast<long long>(bytes);
  return bytes;
}

// Called by libcurl at least once a second and after every piece of data; a non-zero
// answer ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  if (StopSignal() == 0) return 0;
  static_cast<Transfer*>(user)->result->stopped = true;
  return 1;
}

void SetTransferOptions(CURL* curl, const FetchRequest& request, Transfer& transfer) {
  curl_easy_setopt(curl, CURLOPT_URL, request.address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.timeout_seconds));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeout_seconds));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

// An empty proxy name overrides http_proxy, https_proxy, ALL_PROXY and the rest.
void TurnProxiesOff(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
}

void SetCredentials(CURL* curl, const FetchRequest& request) {
  if (!request.has_credentials) return;
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
}

void SetSystemTrust(CURL* curl) {
  const curl_version_info_data* built_in = curl_version_info(CURLVERSION_NOW);
  const SystemTrust trust = ChooseSystemTrust(built_in->cainfo, built_in->capath);
  curl_easy_setopt(curl, CURLOPT_CAINFO, trust.bundle);
  curl_easy_setopt(curl, CURLOPT_CAPATH, trust.directory);
}

// Pinned: the peer must show the pinned certificate, which stands in for the chain and
// the host name (pin.h says why); otherwise both are checked, against the system's
// store and the trust file.
void SetVerification(CURL* curl, const FetchRequest& request) {
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, request.pin ? 0L : 2L);
  SetSystemTrust(curl);
  if (request.pin) {
    request.pin->InstallInto(curl);
  } else if (request.extra_trust) {
    request.extra_trust->InstallInto(curl);
  }
}

}  // namespace

FetchResult FetchOnce(const FetchRequest& request, DocumentFile& document) {
  FetchResult result;
  result.pinned = request.pin != nullptr;
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) {
    result.code = CURLE_FAILED_INIT;
    return result;
  }
  Transfer transfer{&document, &result};
  SetTransferOptions(curl.get(), request, transfer);
  TurnProxiesOff(curl.get());
  SetCredentials(curl.get(), request);
  SetVerification(curl.get(), request);
  result.code = curl_easy_perform(curl.get());
  if (result.code == CURLE_FILESIZE_EXCEEDED) result.too_large = true;  // announced by Content-Length
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.http_status);
  curl_easy_getinfo(curl.get(), CURLINFO_SSL_VERIFYRESULT, &result.verify_result);
  curl_easy_getinfo(curl.get(), CURLINFO_OS_ERRNO, &result.os_error);
  return result;
}

}  // namespace vexakey::getweb