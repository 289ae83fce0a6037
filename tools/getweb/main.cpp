// getweb: fetches one URL into a document file and says so in its log. The VexaKey
// client starts it for every request to the router and waits for the line
// "`<document>' saved" in the log.
#include <curl/curl.h>

#include <cstdio>

#include "run.h"

namespace {

class CurlGlobal {
 public:
  CurlGlobal() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    if (ok_) curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace

int main(int argc, char** argv) {
  const CurlGlobal curl;
  if (!curl.ok()) {
    std::fputs("getweb: libcurl cannot start\n", stderr);
    return static_cast<int>(getweb::ExitStatus::kNetwork);
  }
  return static_cast<int>(getweb::Run(argc, argv));
}
