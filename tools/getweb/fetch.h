// One try of a request with libcurl: the reply body goes to the document file, the
// user name and password go to libcurl apart from the URL (HTTP basic
// authentication), so they never show in libcurl's own messages.
#pragma once

#include <curl/curl.h>

#include <string>

#include "document_file.h"
#include "trust.h"

namespace getweb {

struct FetchRequest {
  std::string address;  // URL without credentials
  bool has_credentials = false;
  std::string user;
  std::string password;
  int timeout_seconds = 30;
  bool verify_peer = true;
  const ExtraTrust* extra_trust = nullptr;
};

struct FetchResult {
  CURLcode code = CURLE_OK;
  std::string error_text;   // libcurl's detailed message, when it gave one
  long http_status = 0;     // 0: no response
  std::string status_line;  // "404 Not Found", as the server sent it
  long long body_bytes = 0;
};

// `document` must have been begun; the caller commits or discards it.
FetchResult FetchOnce(const FetchRequest& request, DocumentFile& document);

}  // namespace getweb
