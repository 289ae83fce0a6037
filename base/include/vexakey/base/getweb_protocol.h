// What getweb and the client that starts it agree on: getweb's exit statuses, from which
// the client reads why a request failed (a refused login is worth telling the user), and
// the environment value that pins a run to the router's certificate.
#pragma once

namespace vexakey::base {

enum class GetwebExit : int {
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

// Set and not empty: getweb accepts the router only when its certificate is this one
// (its written form, router_certificate.h).
inline constexpr const char* kRouterCertificateVariable = "VEXAKEY_ROUTER_CERT";

}  // namespace vexakey::base
