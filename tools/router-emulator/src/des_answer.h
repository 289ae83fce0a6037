// The key's answer to a challenge, computed on the router's side: the DES encryption
// (ECB, no padding) of the challenge's characters under the key's DES key, as
// lower-case hex. A 16-byte key is two-key triple DES (E K1, D K2, E K1), an 8-byte key
// single DES, as the token computes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vexakey/router_emulator/secret.h"

namespace vexakey::router_emulator {

// The DES key a key holds after provisioning with `access_code`: the first 16 bytes
// of the 30-byte access-code field, which is the text followed by zero bytes.
SecretBytes DesKeyFromAccessCode(std::string_view access_code);

// The response a key with `des_key` sends for `challenge`; nothing when the challenge
// length is not a multiple of 8 or the key is unusable.
std::optional<std::string> ExpectedResponse(const SecretBytes& des_key, std::string_view challenge);

}  // namespace vexakey::router_emulator