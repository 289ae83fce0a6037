// One try of a request with libcurl: the reply body goes to the document file, the
// user name and password go to libcurl apart from the URL (HTTP basic
// authentication). What the try came to is kept as numbers only (libcurl's code, the
// HTTP status, the certificate check's result, the system's error), never as text from
// the server or libcurl's detailed message, which may quote the server. Proxy settings in the
// environment are ignored: the request carries the router's credentials and goes to
// the router directly. A body larger than the client reads ends the try, as does a
// stop signal.
#pragma once

#include <curl/curl.h>

#include <string>

#include "document_file.h"
#include "pin.h"
#include "trust.h"

namespace vexakey::getweb {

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
  long http_status = 0;     // 0: no response
  long verify_result = 0;   // OpenSSL's result of the certificate check (X509_V_OK: passed or not made)
  long os_error = 0;        // the errno behind a failed connection, 0 when none
  long long body_bytes = 0;
  bool too_large = false;   // the body went beyond kMaxBodyBytes; the try was ended
  bool stopped = false;     // a stop signal ended the try
  bool pinned = false;      // the request was pinned to one certificate
};

// `document` must have been begun; the caller commits or discards it.
FetchResult FetchOnce(const FetchRequest& request, DocumentFile& document);

}  // namespace vexakey::getweb