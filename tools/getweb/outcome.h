// What a try came to, what getweb's exit status says about it, and whether another
// try may help.
#pragma once

#include <string>

#include "fetch.h"

namespace getweb {

// getweb's exit statuses; the client itself only reads the log.
enum class ExitStatus : int {
  kSaved = 0,
  kUsage = 2,
  kFile = 3,
  kNetwork = 4,
  kCertificate = 5,
  kAuthentication = 6,
  kTooLarge = 7,
  kServerError = 8,
  kStopped = 9,  // by SIGTERM or SIGINT; getweb then ends by that signal itself
};

struct Verdict {
  ExitStatus status = ExitStatus::kSaved;
  bool retry = false;  // connection failures and time-outs only
  std::string reason;  // for the log; empty when the reply is to be saved
};

// The reason holds getweb's words, libcurl's fixed text for its code, OpenSSL's for a
// certificate check and the system's for an error number, never words of the server:
// nothing in it can carry the router's credentials or look like the saved line.
Verdict Judge(const FetchResult& result);

}  // namespace getweb
