// Values the library needs that belong to the token family rather than to the code:
// the CREATE MF MAC key the chip expects and the reserve PIN written at format time.
// Each has a factory default and can be set for a deployment through the environment.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vexakey::tokenlib {

using MacKey = std::array<std::uint8_t, 8>;

// $UTAPI_MF_MAC_KEY: 16 hex digits. A malformed value falls back to the default.
MacKey MfMacKey();

// $UTAPI_RESERVE_PIN: 1 to 16 characters. Default "902817".
std::string ReservePin();

}  // namespace vexakey::tokenlib