// The key's answer to a router challenge, computed here with OpenSSL directly so tests do
// not check the client or the router emulator with their own code: two-key triple DES in
// ECB mode over the challenge's characters, the key being the access code's first 16
// bytes (zero-filled), as lower-case hex.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

std::string IndependentAnswer(std::string_view access_code, std::string_view challenge);

}  // namespace test_support
