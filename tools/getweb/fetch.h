// One try of a request with libcurl: the reply body goes to the document file, the
// user name and password go to libcurl apart from the URL (HTTP basic
// authentication), so they never show in libcurl's own messages. Proxy settings in the
// environment are ignored: the request carries the router's credentials and goes to
// the router directly. A body larger than the client reads ends the try, as does a
// stop signal.
#pragma once

#include <curl/curl.h>

#include <string>

#include "document_file.h"
#include "pin.h"
#include "trust.h"

namespace getweb {

// The client reads no reply larger than this (64 KiB), so getweb takes none either.
inline constexpr long long kMaxBodyBytes = 64 * 1024;

struct FetchRequest {
  std::string address;  // URL without credentials
  bool has_credentials = false;
  std::string user;
  std::string password;
  int timeout_seconds = 30;
  const ExtraTrust* extra_trust = nullptr;
  const CertificatePin* pin = nullptr;  // set: the pin alone decides (see pin.h)
};

struct FetchResult {
  CURLcode code = CURLE_OK;
  std::string error_text;   // libcurl's detailed message, when it gave one
  long http_status = 0;     // 0: no response
  std::string status_line;  // "404 Not Found", as the server sent it
  long long body_bytes = 0;
  bool too_large = false;   // the body went beyond kMaxBodyBytes; the try was ended
  bool stopped = false;     // a stop signal ended the try
  bool pinned = false;      // the request was pinned to one certificate
};

// `document` must have been begun; the caller commits or discards it.
FetchResult FetchOnce(const FetchRequest& request, DocumentFile& document);

}  // namespace getweb
