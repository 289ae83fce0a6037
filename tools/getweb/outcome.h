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
  kServerError = 8,
};

struct Verdict {
  ExitStatus status = ExitStatus::kSaved;
  bool retry = false;  // connection failures and time-outs only
  std::string reason;  // for the log; empty when the reply is to be saved
};

Verdict Judge(const FetchResult& result);

// The server's status as it sent it ("404 Not Found"), or the bare number.
std::string StatusText(const FetchResult& result);

}  // namespace getweb
