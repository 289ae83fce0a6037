// What a try came to, what getweb's exit status says about it, and whether another
// try may help.
#pragma once

#include <string>

#include "fetch.h"
#include "vexakey/base/getweb_protocol.h"

namespace vexakey::getweb {

using ExitStatus = vexakey::base::GetwebExit;

struct Verdict {
  ExitStatus status = ExitStatus::kSaved;
  bool retry = false;  // connection failures and time-outs only
  std::string reason;  // for the log; empty when the reply is to be saved
};

// The reason holds getweb's words, libcurl's fixed text for its code, OpenSSL's for a
// certificate check and the system's for an error number, never words of the server:
// nothing in it can carry the router's credentials or look like the saved line.
Verdict Judge(const FetchResult& result);

}  // namespace vexakey::getweb