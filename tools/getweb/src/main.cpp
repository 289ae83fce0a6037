// getweb: fetches one URL into a document file and says so in its log. The VexaKey
// client starts it for every request to the router, hands it the URL on a descriptor
// (-u), and waits for the line "`<document>' saved" in the log and for exit status 0.
#include <curl/curl.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>

#include "run.h"
#include "stop_signal.h"

namespace {

// libcurl opens the file named by SSLKEYLOGFILE when it starts (and OpenSSL may read it
// for each TLS context) and writes every session's keys there, which would let whoever
// set it read the router's credentials off the wire. So the setting goes before either
// can see it.
void ForgetTlsKeyLog() { ::unsetenv("SSLKEYLOGFILE"); }

// OpenSSL frees all it set up in a handler at exit, a few per cent of a whole request;
// getweb's process ends there and the system takes its memory back anyway. The TLS
// connection and its session, keys wiped, are still freed with the request's handle.
// Only OpenSSL's first initialisation decides, so this one comes before libcurl's.
bool InitOpenSslWithoutExitHandler() { return OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1; }

class CurlGlobal {
 public:
  CurlGlobal() : ok_(InitOpenSslWithoutExitHandler() && curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    if (ok_) curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

int RunWithCurl(int argc, char** argv) {
  const CurlGlobal curl;
  if (!curl.ok()) {
    std::fputs("getweb: libcurl cannot start\n", stderr);
    return static_cast<int>(vexakey::getweb::ExitStatus::kNetwork);
  }
  return static_cast<int>(vexakey::getweb::Run(argc, argv));
}

}  // namespace

int main(int argc, char** argv) {
  vexakey::getweb::InstallStopHandlers();
  ForgetTlsKeyLog();
  const int status = RunWithCurl(argc, argv);
  vexakey::getweb::EndByStopSignal();
  return status;
}
