// The login a request carries: the user name and password of the URL's authority part,
// which the fetcher sends as an HTTP basic authorization.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vexakey/router_emulator/secret.h"

namespace vexakey::router_emulator {

struct Credentials {
  std::string user;
  SecretText password;
};

// The login of an Authorization header value ("Basic <base64 of user:password>");
// nothing when the value is not a well-formed basic authorization.
std::optional<Credentials> DecodeBasicAuthorization(std::string_view header);

}  // namespace vexakey::router_emulator