// getweb's exit statuses: getweb ends with one of them, and the client that started it
// reads why a request failed from them (a refused login is worth telling the user).
#pragma once

namespace getweb {

enum class ExitStatus : int {
  kSaved = 0,
  kUsage = 2,
  kFile = 3,
  kNetwork = 4,
  kCertificate = 5,
  kAuthentication = 6,  // HTTP 401: the router refused the user name or password
  kTooLarge = 7,
  kServerError = 8,
  kStopped = 9,  // by SIGTERM or SIGINT; getweb then ends by that signal itself
};

}  // namespace getweb
